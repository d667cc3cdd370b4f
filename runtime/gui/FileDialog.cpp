#include "gui/FileDialog.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "core/Ascii.h"
#include "gra/QtText.h"
#include "sys/Files.h"
#include "sys/Mask.h"
#include "sys/NativeFiles.h"
#include "sys/Paths.h"

namespace rt {

namespace {

using detail::QText;
using detail::StdText;

// A native path as the dialog shows it: each name as a virtual path writes it.
QString shownPath(const std::string& native)
{
    if (native == "/") return QStringLiteral("/");
    std::string out;
    std::size_t from = 1;
    while (from <= native.size()) {
        std::size_t end = native.find('/', from);
        if (end == std::string::npos) end = native.size();
        out += '/';
        out += VirtualName(native.substr(from, end - from));
        from = end + 1;
    }
    return QText(out);
}

// Names compare as people read them: without case, and digits by their number ("file-2" before "file-10").
int naturalCompare(const QString& a, const QString& b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ie = i, je = j;
            while (ie < a.size() && a[ie].isDigit()) ++ie;
            while (je < b.size() && b[je].isDigit()) ++je;
            qsizetype is = i, js = j;
            while (is + 1 < ie && a[is].digitValue() == 0) ++is;
            while (js + 1 < je && b[js].digitValue() == 0) ++js;
            if (ie - is != je - js) return ie - is < je - js ? -1 : 1;
            for (; is < ie; ++is, ++js)
                if (a[is].digitValue() != b[js].digitValue()) return a[is].digitValue() < b[js].digitValue() ? -1 : 1;
            i = ie;
            j = je;
            continue;
        }
        const char32_t x = QChar::toCaseFolded(a[i].unicode()), y = QChar::toCaseFolded(b[j].unicode());
        if (x != y) return x < y ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size() || j < b.size()) return i < a.size() ? 1 : -1;
    return a.compare(b);
}

// One folder's entries for both views: read once, stated only for the
// columns shown (size, date), typed by extension, with an icon per extension.
class FolderModel : public QAbstractTableModel {
public:
    struct Item {
        std::string name;  // native
        QString shown;     // as a virtual path writes it
        bool folder = false;
        bool stated = false;
        qint64 size = 0;
        qint64 modified = 0;  // seconds since 1970
        QString suffix() const
        {
            const qsizetype dot = shown.lastIndexOf(u'.');
            return dot <= 0 ? QString() : shown.mid(dot + 1);
        }
    };
    enum Column { Name, Size, Type, Modified, Columns };

    // Renames an item on the disk and in the list, or tells why not.
    std::function<bool(Item&, const QString&)> rename;
    bool foldersOnly = false;
    bool hidden = false;  // names beginning with a dot

    const std::string& folder() const { return m_folder; }
    int error() const { return m_error; }
    // The size of every name's cell: the list lays out items of one size (a
    // list of thousands cannot measure each), as wide as the widest name.
    void setNameSize(QSize size) { m_nameSize = size; }
    // The name shown widest in a font.
    QString widestName(const QFontMetrics& fm) const
    {
        QString widest;
        int most = -1;
        for (std::size_t r : m_rows)
            if (const int w = fm.horizontalAdvance(m_all[r].shown); w > most) {
                most = w;
                widest = m_all[r].shown;
            }
        return widest;
    }
    const Item& item(int row) const { return m_all[m_rows[std::size_t(row)]]; }
    std::string path(int row) const { return NativeChild(m_folder, item(row).name); }
    int rowOf(const std::string& name) const
    {
        for (std::size_t r = 0; r < m_rows.size(); ++r)
            if (m_all[m_rows[r]].name == name) return int(r);
        return -1;
    }

    // Reads a folder; answers whether the names listed changed.
    bool read(const std::string& native)
    {
        std::vector<NativeEntry> entries;
        const int err = ReadNativeFolder(native, hidden, entries);
        std::vector<Item> all;
        all.reserve(entries.size());
        for (NativeEntry& e : entries) {
            if (e.system) continue;
            Item it;
            it.shown = QText(VirtualName(e.name));
            it.name = std::move(e.name);
            it.folder = e.folder;
            all.push_back(std::move(it));
        }
        const bool same = native == m_folder && err == m_error && all.size() == m_all.size() &&
                          std::equal(all.begin(), all.end(), m_all.begin(), [](const Item& a, const Item& b) {
                              return a.name == b.name && a.folder == b.folder;
                          });
        if (same) {
            // The same names: only what a stat told may be new.
            for (Item& it : m_all) it.stated = false;
            if (!m_rows.empty()) dataChanged(index(0, Size), index(rowCount() - 1, Modified));
            return false;
        }
        beginResetModel();
        m_folder = native;
        m_error = err;
        m_all = std::move(all);
        filter();
        endResetModel();
        return true;
    }

    // Files are shown when a mask of the list fits them ("*.prg;*.ch"); folders always.
    void setMasks(const std::string& masks)
    {
        std::vector<FileMask> list;
        std::size_t from = 0;
        while (from <= masks.size()) {
            std::size_t end = masks.find(';', from);
            if (end == std::string::npos) end = masks.size();
            std::string m = masks.substr(from, end - from);
            m.erase(0, m.find_first_not_of(' '));
            m.erase(m.find_last_not_of(' ') + 1);
            if (!m.empty()) list.emplace_back(m);
            from = end + 1;
        }
        beginResetModel();
        m_masks = std::move(list);
        filter();
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : Columns; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount()) return {};
        Item& it = const_cast<Item&>(item(index.row()));
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            switch (index.column()) {
            case Name: return it.shown;
            case Size:
                if (it.folder) return QString();
                stat(it);
                return m_locale.formattedDataSize(it.size);
            case Type: return typeOf(it);
            case Modified:
                stat(it);
                return it.modified ? m_locale.toString(QDateTime::fromSecsSinceEpoch(it.modified), QLocale::ShortFormat)
                                   : QString();
            default: return {};
            }
        case Qt::DecorationRole:
            if (index.column() == Name) return iconOf(it);
            return {};
        case Qt::TextAlignmentRole:
            if (index.column() == Size) return int(Qt::AlignRight | Qt::AlignVCenter);
            return {};
        case Qt::SizeHintRole:
            if (index.column() == Name && m_nameSize.isValid()) return m_nameSize;
            return {};
        default: return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, o, role);
        switch (section) {
        case Name: return QStringLiteral("Name");
        case Size: return QStringLiteral("Size");
        case Type: return QStringLiteral("Type");
        case Modified: return QStringLiteral("Date Modified");
        default: return {};
        }
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid()) return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
        if (index.column() == Name && rename) f |= Qt::ItemIsEditable;
        return f;
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role != Qt::EditRole || index.column() != Name || !rename || index.row() >= rowCount()) return false;
        if (!rename(m_all[m_rows[std::size_t(index.row())]], value.toString())) return false;
        dataChanged(index, index);
        return true;
    }

    // Nothing is copied or moved by dropping it on the dialog.
    bool canDropMimeData(const QMimeData*, Qt::DropAction, int, int, const QModelIndex&) const override { return false; }
    bool dropMimeData(const QMimeData*, Qt::DropAction, int, int, const QModelIndex&) override { return false; }
    Qt::DropActions supportedDropActions() const override { return Qt::IgnoreAction; }

    void sort(int column, Qt::SortOrder order) override
    {
        m_column = column;
        m_order = order;
        layoutAboutToBeChanged();
        const QModelIndexList before = persistentIndexList();
        std::vector<std::size_t> held;
        for (const QModelIndex& i : before) held.push_back(m_rows[std::size_t(i.row())]);
        arrange();
        std::vector<int> rowOfItem(m_all.size(), -1);
        for (std::size_t r = 0; r < m_rows.size(); ++r) rowOfItem[m_rows[r]] = int(r);
        QModelIndexList after;
        for (int k = 0; k < before.size(); ++k) after << index(rowOfItem[held[std::size_t(k)]], before[k].column());
        changePersistentIndexList(before, after);
        layoutChanged();
    }

private:
    void stat(Item& it) const
    {
        if (it.stated) return;
        it.stated = true;
        struct stat st;
        const std::string p = NativeChild(m_folder, it.name);
        if (::stat(p.c_str(), &st) != 0 && ::lstat(p.c_str(), &st) != 0) return;
        it.size = S_ISREG(st.st_mode) ? qint64(st.st_size) : 0;
        it.modified = qint64(st.st_mtime);
    }

    QString typeOf(const Item& it) const
    {
        if (it.folder) return QStringLiteral("Folder");
        const QString suffix = it.suffix();
        return suffix.isEmpty() ? QStringLiteral("File") : suffix.toUpper() + QStringLiteral(" File");
    }

    // Qt's provider asks the MIME database, which cost more than the rest on a
    // large folder: each extension is asked once, with its first file.
    QIcon iconOf(const Item& it) const
    {
        if (it.folder) {
            if (m_folderIcon.isNull()) m_folderIcon = m_provider.icon(QAbstractFileIconProvider::Folder);
            return m_folderIcon;
        }
        const QString key = it.suffix().toLower();
        auto found = m_icons.find(key);
        if (found == m_icons.end()) {
            QIcon icon = m_provider.icon(QFileInfo(QText(NativeChild(m_folder, it.name))));
            // A type the icon theme has no picture for: a plain file's.
            if (icon.isNull()) icon = m_provider.icon(QAbstractFileIconProvider::File);
            found = m_icons.emplace(key, icon).first;
        }
        return found->second;
    }

    void filter()
    {
        m_rows.clear();
        m_rows.reserve(m_all.size());
        auto shown = [this](const Item& it) {
            if (it.folder) return true;
            if (foldersOnly) return false;
            return m_masks.empty() ||
                   std::any_of(m_masks.begin(), m_masks.end(), [&](const FileMask& m) { return m.matches(it.name); });
        };
        for (std::size_t i = 0; i < m_all.size(); ++i)
            if (shown(m_all[i])) m_rows.push_back(i);
        arrange();
    }

    // Folders first, then by the column the user clicked.
    void arrange()
    {
        if (m_column == Size || m_column == Modified)
            for (std::size_t r : m_rows) stat(m_all[r]);
        auto less = [this](std::size_t x, std::size_t y) {
            const Item& a = m_all[x];
            const Item& b = m_all[y];
            if (a.folder != b.folder) return a.folder;
            int c = 0;
            switch (m_column) {
            case Size: c = a.size < b.size ? -1 : a.size > b.size ? 1 : 0; break;
            case Type: c = naturalCompare(typeOf(a), typeOf(b)); break;
            case Modified: c = a.modified < b.modified ? -1 : a.modified > b.modified ? 1 : 0; break;
            default: break;
            }
            if (c == 0) c = naturalCompare(a.shown, b.shown);
            if (c == 0) c = a.name < b.name ? -1 : a.name > b.name ? 1 : 0;
            return m_order == Qt::AscendingOrder ? c < 0 : c > 0;
        };
        std::stable_sort(m_rows.begin(), m_rows.end(), less);
    }

    std::string m_folder;
    int m_error = 0;
    QSize m_nameSize;
    std::vector<Item> m_all;
    std::vector<std::size_t> m_rows;  // what is shown, in its order
    std::vector<FileMask> m_masks;
    int m_column = Name;
    Qt::SortOrder m_order = Qt::AscendingOrder;
    const QLocale m_locale = QLocale::system();
    QFileIconProvider m_provider;
    mutable QIcon m_folderIcon;
    mutable std::unordered_map<QString, QIcon> m_icons;
};

// The list and the detail view: Return opens the current item, but in the
// rename field, where it only ends the rename (the field passes it on, and
// the view would open the folder under it); Delete and Backspace are the dialog's.
template <class View>
class FilesView : public View {
public:
    std::function<void(const QModelIndex&)> open;
    std::function<void()> deleteKey, up;

    bool editing() const { return this->state() == QAbstractItemView::EditingState; }

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        const int key = e->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (!editing() && this->currentIndex().isValid()) open(this->currentIndex());
            e->accept();
            return;
        }
        if (!editing() && e->modifiers() == Qt::NoModifier) {
            if (key == Qt::Key_Delete) {
                deleteKey();
                e->accept();
                return;
            }
            if (key == Qt::Key_Backspace) {
                up();
                e->accept();
                return;
            }
        }
        View::keyPressEvent(e);
    }
};

// What a typed name or path names: found by the one name rule, name by name.
struct Typed {
    std::string native;
    bool ambiguous = false;
};

std::optional<Typed> resolveTyped(const std::string& folder, const std::string& text)
{
    const bool drive = text.size() >= 2 && text[1] == ':' && IsAsciiLetter(text[0]);
    if (drive || text[0] == '\\') {
        auto found = ResolveNative(text);
        if (!found) {
            if (errno == ENOTUNIQ) return Typed{{}, true};
            return std::nullopt;
        }
        return Typed{NormalizeNative(found->path), found->ambiguous};
    }
    std::string at = text[0] == '/' ? "/" : folder;
    bool searching = true;
    std::size_t from = 0;
    while (from <= text.size()) {
        std::size_t end = text.find_first_of("/\\", from);
        if (end == std::string::npos) end = text.size();
        const std::string part = text.substr(from, end - from);
        from = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            at = NativeParent(at);
            continue;
        }
        const std::string name = NameFromVirtual(part);
        if (searching) {
            const FoundName found = FindNativeName(at, name);
            if (found.ambiguous) return Typed{{}, true};
            if (!found.name.empty()) {
                at = NativeChild(at, found.name);
                continue;
            }
            searching = false;
        }
        at = NativeChild(at, name);
    }
    return Typed{NormalizeNative(at), false};
}

bool isFolder(const std::string& native)
{
    struct stat st;
    return ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists(const std::string& native)
{
    struct stat st;
    return ::lstat(native.c_str(), &st) == 0;
}

// There, links followed.
bool reachable(const std::string& native)
{
    struct stat st;
    return ::stat(native.c_str(), &st) == 0;
}

}  // namespace

class FileDialog::Parts {
public:
    FileDialog& dlg;
    const DialogRequest r;
    FolderModel model;
    QComboBox* lookIn = nullptr;
    QLabel* lookInLabel = nullptr;
    QToolButton *upButton = nullptr, *newFolderButton = nullptr, *listButton = nullptr, *detailButton = nullptr;
    QStackedWidget* stack = nullptr;
    FilesView<QListView>* list = nullptr;
    FilesView<QTreeView>* tree = nullptr;
    QLabel* error = nullptr;
    QLineEdit* nameEdit = nullptr;
    QLabel* nameLabel = nullptr;
    QComboBox* types = nullptr;
    QLabel* typesLabel = nullptr;
    QPushButton* acceptButton = nullptr;
    QAction *renameAction = nullptr, *deleteAction = nullptr, *newFolderAction = nullptr, *hiddenAction = nullptr;
    QIcon folderIcon;
    QTimer watch;
    FolderState stamp;
    bool rereading = false;
    std::vector<std::string> chosen;

    Parts(FileDialog& d, const DialogRequest& request) : dlg(d), r(request) {}

    bool folderKind() const { return r.kind == DialogKind::Folder; }
    QAbstractItemView* view() const
    {
        return stack->currentWidget() == tree ? static_cast<QAbstractItemView*>(tree) : static_cast<QAbstractItemView*>(list);
    }
    bool editing() const { return list->editing() || tree->editing(); }

    void warn(const QString& title, const std::string& text)
    {
        QMessageBox::warning(&dlg, title, QText(text));
    }
    // Told once the view has closed its editor: a box of its own loop inside
    // the editor's commit would let the view go on with an editor that is gone.
    void warnLater(const QString& title, const std::string& text)
    {
        QMetaObject::invokeMethod(&dlg, [this, title, text] { warn(title, text); }, Qt::QueuedConnection);
    }

    std::vector<int> selectedRows() const
    {
        std::vector<char> marked(std::size_t(model.rowCount()), 0);
        for (const QModelIndex& i : list->selectionModel()->selectedIndexes()) marked[std::size_t(i.row())] = 1;
        std::vector<int> rows;
        for (std::size_t r = 0; r < marked.size(); ++r)
            if (marked[r]) rows.push_back(int(r));
        return rows;
    }

    void build();
    void show(const std::string& native);
    void reread(bool always);
    void fillLookIn();
    void selectionToName();
    void setNames(QStringList names);
    void nameGone(const std::string& was, const std::string& now);
    void open(const QModelIndex& index);
    void deleteSelected();
    void newFolder();
    bool renameItem(FolderModel::Item& it, const QString& typed);
    bool selectName(const std::string& name, bool edit);
    std::vector<std::string> typedNames() const;
    void widenColumns();
    void sizeNames();
    void tellError();
};

void FileDialog::Parts::build()
{
    dlg.setObjectName(QStringLiteral("fileDialog"));
    folderIcon = QFileIconProvider().icon(QAbstractFileIconProvider::Folder);
    dlg.setSizeGripEnabled(true);
    auto* grid = new QGridLayout(&dlg);

    lookInLabel = new QLabel(folderKind() && !r.prompt.empty() ? QText(r.prompt) : QStringLiteral("Look in:"), &dlg);
    lookInLabel->setObjectName(QStringLiteral("lookInLabel"));
    lookIn = new QComboBox(&dlg);
    lookIn->setObjectName(QStringLiteral("lookInCombo"));
    lookIn->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    lookInLabel->setBuddy(lookIn);
    auto tool = [&](const char* name, QStyle::StandardPixmap icon, const QString& tip) {
        auto* b = new QToolButton(&dlg);
        b->setObjectName(QLatin1String(name));
        b->setIcon(dlg.style()->standardIcon(icon, nullptr, &dlg));
        b->setToolTip(tip);
        b->setAutoRaise(true);
        return b;
    };
    upButton = tool("toParentButton", QStyle::SP_FileDialogToParent, QStringLiteral("Up One Level"));
    newFolderButton = tool("newFolderButton", QStyle::SP_FileDialogNewFolder, QStringLiteral("Create New Folder"));
    listButton = tool("listModeButton", QStyle::SP_FileDialogListView, QStringLiteral("List View"));
    detailButton = tool("detailModeButton", QStyle::SP_FileDialogDetailedView, QStringLiteral("Detail View"));
    listButton->setCheckable(true);
    detailButton->setCheckable(true);
    auto* top = new QHBoxLayout;
    top->addWidget(lookIn);
    for (QToolButton* b : {upButton, newFolderButton, listButton, detailButton}) top->addWidget(b);
    grid->addWidget(lookInLabel, 0, 0);
    grid->addLayout(top, 0, 1, 1, 2);

    error = new QLabel(&dlg);
    error->setObjectName(QStringLiteral("folderError"));
    error->setWordWrap(true);
    error->hide();
    grid->addWidget(error, 1, 0, 1, 3);

    stack = new QStackedWidget(&dlg);
    list = new FilesView<QListView>;
    list->setObjectName(QStringLiteral("listView"));
    tree = new FilesView<QTreeView>;
    tree->setObjectName(QStringLiteral("treeView"));
    stack->addWidget(list);
    stack->addWidget(tree);
    grid->addWidget(stack, 2, 0, 1, 3);

    nameLabel = new QLabel(folderKind() ? QStringLiteral("Folder:") : QStringLiteral("File &name:"), &dlg);
    nameLabel->setObjectName(QStringLiteral("fileNameLabel"));
    nameEdit = new QLineEdit(&dlg);
    nameEdit->setObjectName(QStringLiteral("fileNameEdit"));
    nameLabel->setBuddy(nameEdit);
    typesLabel = new QLabel(QStringLiteral("Files of type:"), &dlg);
    typesLabel->setObjectName(QStringLiteral("fileTypeLabel"));
    types = new QComboBox(&dlg);
    types->setObjectName(QStringLiteral("fileTypeCombo"));
    typesLabel->setBuddy(types);
    auto* buttons = new QDialogButtonBox(Qt::Vertical, &dlg);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    acceptButton = buttons->addButton(folderKind()                      ? QStringLiteral("OK")
                                      : r.kind == DialogKind::FileSave ? QStringLiteral("&Save")
                                                                        : QStringLiteral("&Open"),
                                      QDialogButtonBox::AcceptRole);
    acceptButton->setObjectName(QStringLiteral("acceptButton"));
    acceptButton->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    grid->addWidget(nameLabel, 3, 0);
    grid->addWidget(nameEdit, 3, 1);
    grid->addWidget(typesLabel, 4, 0);
    grid->addWidget(types, 4, 1);
    grid->addWidget(buttons, 3, 2, 2, 1);
    grid->setColumnStretch(1, 1);
    if (folderKind()) {
        typesLabel->hide();
        types->hide();
        if (!r.editBox) {
            nameLabel->hide();
            nameEdit->hide();
        }
    }

    // The views: one model, one selection; nothing dropped, nothing dragged.
    model.foldersOnly = folderKind();
    model.rename = [this](FolderModel::Item& it, const QString& typed) { return renameItem(it, typed); };
    list->setModel(&model);
    tree->setModel(&model);
    tree->setSelectionModel(list->selectionModel());
    const auto mode = r.multiSelect && r.kind == DialogKind::FileOpen ? QAbstractItemView::ExtendedSelection
                                                                      : QAbstractItemView::SingleSelection;
    list->setViewMode(QListView::ListMode);
    list->setFlow(QListView::TopToBottom);
    list->setWrapping(true);
    list->setResizeMode(QListView::Adjust);
    list->setUniformItemSizes(true);
    tree->setRootIsDecorated(false);
    tree->setItemsExpandable(false);
    tree->setUniformRowHeights(true);
    tree->setSortingEnabled(true);
    tree->header()->setSortIndicator(FolderModel::Name, Qt::AscendingOrder);
    tree->header()->setStretchLastSection(false);
    tree->header()->setSectionsMovable(false);
    tree->setAllColumnsShowFocus(true);
    tree->setColumnHidden(FolderModel::Size, folderKind());  // folders have none
    for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(list), static_cast<QAbstractItemView*>(tree)}) {
        v->setSelectionMode(mode);
        v->setSelectionBehavior(QAbstractItemView::SelectRows);
        v->setEditTriggers(QAbstractItemView::EditKeyPressed);
        v->setDragDropMode(QAbstractItemView::NoDragDrop);
        v->setAcceptDrops(false);
        v->viewport()->setAcceptDrops(false);
        v->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(v, &QAbstractItemView::doubleClicked, &dlg, [this](const QModelIndex& i) { open(i); });
        QObject::connect(v, &QWidget::customContextMenuRequested, &dlg, [this, v](const QPoint& at) {
            const QModelIndex i = v->indexAt(at);
            renameAction->setEnabled(i.isValid());
            deleteAction->setEnabled(i.isValid());
            QMenu menu(v);
            menu.addAction(renameAction);
            menu.addAction(deleteAction);
            menu.addSeparator();
            menu.addAction(hiddenAction);
            menu.addSeparator();
            menu.addAction(newFolderAction);
            menu.exec(v->viewport()->mapToGlobal(at));
        });
    }
    dlg.setAcceptDrops(false);
    list->open = tree->open = [this](const QModelIndex& i) { open(i); };
    list->deleteKey = tree->deleteKey = [this] { deleteSelected(); };
    list->up = tree->up = [this] { show(NativeParent(model.folder())); };
    QObject::connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, &dlg, [this] { selectionToName(); });

    renameAction = new QAction(QStringLiteral("&Rename"), &dlg);
    renameAction->setObjectName(QStringLiteral("renameAction"));
    QObject::connect(renameAction, &QAction::triggered, &dlg, [this] {
        QAbstractItemView* v = view();
        const QModelIndex i = v->currentIndex();
        if (i.isValid()) v->edit(i.siblingAtColumn(FolderModel::Name));
    });
    deleteAction = new QAction(QStringLiteral("&Delete"), &dlg);
    deleteAction->setObjectName(QStringLiteral("deleteAction"));
    deleteAction->setVisible(bool(r.deleteFiles));
    QObject::connect(deleteAction, &QAction::triggered, &dlg, [this] { deleteSelected(); });
    hiddenAction = new QAction(QStringLiteral("Show &hidden files"), &dlg);
    hiddenAction->setObjectName(QStringLiteral("showHiddenAction"));
    hiddenAction->setCheckable(true);
    QObject::connect(hiddenAction, &QAction::toggled, &dlg, [this](bool on) {
        model.hidden = on;
        reread(true);
    });
    newFolderAction = new QAction(QStringLiteral("&New Folder"), &dlg);
    newFolderAction->setObjectName(QStringLiteral("newFolderAction"));
    QObject::connect(newFolderAction, &QAction::triggered, &dlg, [this] { newFolder(); });
    QObject::connect(newFolderButton, &QToolButton::clicked, &dlg, [this] { newFolder(); });
    QObject::connect(upButton, &QToolButton::clicked, &dlg, [this] { show(NativeParent(model.folder())); });
    auto viewMode = [this](bool detail) {
        stack->setCurrentWidget(detail ? static_cast<QWidget*>(tree) : static_cast<QWidget*>(list));
        sizeNames();
        detailButton->setChecked(detail);
        listButton->setChecked(!detail);
    };
    QObject::connect(listButton, &QToolButton::clicked, &dlg, [viewMode] { viewMode(false); });
    QObject::connect(detailButton, &QToolButton::clicked, &dlg, [viewMode] { viewMode(true); });
    viewMode(true);
    QObject::connect(lookIn, QOverload<int>::of(&QComboBox::activated), &dlg, [this](int i) {
        show(lookIn->itemData(i).toByteArray().toStdString());
    });

    // The filters show their descriptions; "*.*" is every name, with a dot or
    // without. Without filters the list of types is empty and every file shows.
    for (const FileFilter& f : r.filters) types->addItem(QText(f.description), QByteArray::fromStdString(f.mask));
    types->setEnabled(!r.filters.empty());
    if (!r.filters.empty()) {
        const int first = r.filterIndex >= 1 && r.filterIndex <= int(r.filters.size()) ? r.filterIndex - 1 : 0;
        types->setCurrentIndex(first);
        model.setMasks(r.filters[std::size_t(first)].mask);
    }
    QObject::connect(types, &QComboBox::currentIndexChanged, &dlg, [this](int i) {
        model.setMasks(types->itemData(i).toByteArray().toStdString());
        sizeNames();
    });

    // The folder is read again when it changed: looked at every second, and when the dialog comes to the front.
    watch.setInterval(1000);
    QObject::connect(&watch, &QTimer::timeout, &dlg, [this] { reread(false); });
    watch.start();

    dlg.resize(760, 460);
    tree->header()->resizeSection(FolderModel::Name, dlg.fontMetrics().horizontalAdvance(QLatin1Char('w')) * 28);
    widenColumns();
}

// The size and date columns are as wide as the widest text the list writes in
// them (its numbers and dates in the system's way), so that none is cut; they
// can still be made wider.
void FileDialog::Parts::widenColumns()
{
    const QLocale here = QLocale::system();
    QStringList sizes, dates;
    for (double unit = 1; unit < 1e15; unit *= 1024) sizes << here.formattedDataSize(qint64(1023.99 * unit));
    for (int month = 1; month <= 12; ++month)
        dates << here.toString(QDateTime(QDate(2000, month, 28), QTime(23, 58, 58)), QLocale::ShortFormat);
    QStyleOptionViewItem item;
    item.initFrom(tree);
    item.features = QStyleOptionViewItem::HasDisplay;
    auto widen = [&](int column, const QStringList& texts) {
        int need = 0;
        for (const QString& t : texts) {
            item.text = t;
            need = std::max(need, tree->style()->sizeFromContents(QStyle::CT_ItemViewItem, &item, {}, tree).width());
        }
        if (tree->header()->sectionSize(column) < need) tree->header()->resizeSection(column, need);
    };
    widen(FolderModel::Size, sizes);
    widen(FolderModel::Modified, dates);
}

// In the list every name is whole; the detail view's name column is the user's to widen.
void FileDialog::Parts::sizeNames()
{
    if (stack->currentWidget() != list) {
        model.setNameSize({});
        return;
    }
    QStyleOptionViewItem item;
    item.initFrom(list);
    item.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
    const int side = list->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, list);
    item.decorationSize = QSize(side, side);
    item.text = model.widestName(list->fontMetrics());
    model.setNameSize(list->style()->sizeFromContents(QStyle::CT_ItemViewItem, &item, {}, list));
    list->doItemsLayout();
}

// A folder that cannot be read is no empty folder: the dialog says so above the list.
void FileDialog::Parts::tellError()
{
    const int err = model.error();
    if (err) error->setText(QStringLiteral("This folder cannot be read: ") + QText(FileErrorText(err)));
    error->setVisible(err != 0);
}

void FileDialog::Parts::show(const std::string& native)
{
    const std::string folder = NormalizeNative(native);
    const std::string before = model.folder();
    const bool moved = folder != before;
    stamp = FolderState::at(folder);
    model.read(folder);
    sizeNames();
    if (moved) {
        for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(list), static_cast<QAbstractItemView*>(tree)})
            v->scrollToTop();
        list->selectionModel()->clear();
        // Up from a folder: the folder come from is the one marked.
        const std::string prefix = folder == "/" ? folder : folder + "/";
        if (before.size() > prefix.size() && before.starts_with(prefix))
            selectName(before.substr(prefix.size(), before.find('/', prefix.size()) - prefix.size()), false);
    }
    tellError();
    upButton->setEnabled(folder != "/");
    fillLookIn();
}

// Reads the folder again when its times tell it changed (or changed so
// lately that another change could hide in the same clock tick); the
// selection and the current item stay on their names.
void FileDialog::Parts::reread(bool always)
{
    if (editing()) return;  // the rename field would go with the list
    const FolderState now = FolderState::at(model.folder());
    if (!always && now == stamp && stamp.settled()) return;
    std::vector<std::string> selected;
    for (int row : selectedRows()) selected.push_back(model.item(row).name);
    const QModelIndex current = view()->currentIndex();
    const std::string currentName = current.isValid() ? model.item(current.row()).name : std::string();
    stamp = now;
    if (!model.read(model.folder())) return;
    sizeNames();
    tellError();
    const std::unordered_set<std::string> wanted(selected.begin(), selected.end());
    QItemSelection keep;
    for (int row = 0; row < model.rowCount(); ++row)
        if (wanted.count(model.item(row).name))
            keep.select(model.index(row, 0), model.index(row, FolderModel::Columns - 1));
    rereading = true;
    list->selectionModel()->select(keep, QItemSelectionModel::ClearAndSelect);
    if (const int row = model.rowOf(currentName); row >= 0)
        list->selectionModel()->setCurrentIndex(model.index(row, 0), QItemSelectionModel::NoUpdate);
    rereading = false;
}

void FileDialog::Parts::fillLookIn()
{
    lookIn->clear();
    std::string at = model.folder();
    for (;;) {
        lookIn->addItem(folderIcon, shownPath(at), QByteArray::fromStdString(at));
        if (at == "/") break;
        at = NativeParent(at);
    }
    lookIn->setCurrentIndex(0);
}

// The names chosen in the list go to the name field (not those a new reading marks again).
void FileDialog::Parts::selectionToName()
{
    if (rereading || nameEdit->isHidden()) return;
    QStringList names;
    for (int row : selectedRows()) {
        const FolderModel::Item& it = model.item(row);
        if (it.folder == folderKind()) names << it.shown;
    }
    if (names.isEmpty()) return;
    setNames(names);
}

// One name as it is; several each in quotes.
void FileDialog::Parts::setNames(QStringList names)
{
    if (names.size() == 1) {
        nameEdit->setText(names.front());
        return;
    }
    for (QString& n : names) n = u'"' + n + u'"';
    nameEdit->setText(names.join(u' '));
}

// The name field keeps no name that is gone (Open would look for it): a
// renamed item's takes the new name (`now`), a deleted one's ("" for `now`)
// leaves the field. The other names keep their places.
void FileDialog::Parts::nameGone(const std::string& was, const std::string& now)
{
    if (nameEdit->isHidden()) return;
    const QString gone = QText(VirtualName(was));
    QStringList names;
    bool changed = false;
    for (const std::string& typed : typedNames()) {
        const QString name = QText(typed);
        if (name != gone) names << name;
        else if (!now.empty()) names << QText(VirtualName(now));
        changed |= name == gone;
    }
    if (!changed) return;
    if (names.isEmpty()) nameEdit->clear();
    else setNames(names);
}

void FileDialog::Parts::open(const QModelIndex& index)
{
    if (!index.isValid()) return;
    const FolderModel::Item& it = model.item(index.row());
    if (it.folder) {
        show(NativeChild(model.folder(), it.name));
        return;
    }
    if (folderKind()) return;
    // The files marked, as the name field holds them, and checked as a typed name is.
    if (!list->selectionModel()->isRowSelected(index.row(), {}))
        list->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    selectionToName();
    dlg.accept();
}

void FileDialog::Parts::deleteSelected()
{
    if (!r.deleteFiles) return;
    std::vector<std::string> paths;
    for (int row : selectedRows()) paths.push_back(model.path(row));
    if (paths.empty()) return;
    try {
        r.deleteFiles(paths);
    } catch (const std::exception& e) {
        warn(QStringLiteral("Delete"), e.what());
    } catch (...) {
        warn(QStringLiteral("Delete"), "The delete failed.");
    }
    for (const std::string& path : paths)
        if (!exists(path)) nameGone(NativeName(path), {});
    reread(true);
}

bool FileDialog::Parts::selectName(const std::string& name, bool edit)
{
    const int row = model.rowOf(name);
    if (row < 0) return false;
    QAbstractItemView* v = view();
    const QModelIndex i = model.index(row, FolderModel::Name);
    v->setCurrentIndex(i);
    v->scrollTo(i);
    if (edit) v->edit(i);
    return true;
}

// New Folder opens a "New Folder" that is there, found as every name is, for
// renaming, rather than making its case twin; only a folder, though (a link
// to one too): a file of that name would be renamed in its place. Otherwise
// the first free "New Folder (2)", "New Folder (3)" ... is made; mkdir makes
// it or fails, so a name taken meanwhile only moves on to the next.
void FileDialog::Parts::newFolder()
{
    const std::string base = "New Folder";
    std::string made;
    for (int n = 1; made.empty(); ++n) {
        const std::string name = n == 1 ? base : base + " (" + std::to_string(n) + ")";
        const FoundName there = FindNativeName(model.folder(), name);
        if (n == 1 && there.ambiguous) {
            warn(QStringLiteral("New Folder"), "\"New Folder\" fits several names here that differ only in letter case.");
            return;
        }
        if (!there.name.empty() || there.ambiguous) {
            if (n == 1 && isFolder(NativeChild(model.folder(), there.name))) made = there.name;
            continue;
        }
        if (::mkdir(NativeChild(model.folder(), name).c_str(), 0777) == 0) {
            made = name;
        } else if (errno != EEXIST) {
            warn(QStringLiteral("New Folder"), FileErrorText(errno));
            return;
        }
    }
    reread(true);
    if (!selectName(made, true))
        warn(QStringLiteral("New Folder"), "\"" + VirtualName(made) + "\" is not listed here.");
}

// A rename takes no name that fits case twins or names another item, and
// never replaces; found without case, the item itself takes the new spelling.
bool FileDialog::Parts::renameItem(FolderModel::Item& it, const QString& field)
{
    // Blanks typed at either end are no part of the name, as in a typed file
    // name; one the user means is written "|20".
    const QString typed = field.trimmed();
    if (typed.isEmpty() || typed == it.shown) return false;
    // Appended: GCC 12 optimising warns falsely of an overflow on "\"" + text.
    const std::string shown = std::string("\"").append(StdText(typed)).append("\" ");
    const std::string name = NameFromVirtual(StdText(typed));
    if (name == "." || name == ".." || typed.contains(u'/') || typed.contains(u'\\') ||
        name.find('\0') != std::string::npos) {
        warnLater(QStringLiteral("Rename"), shown + "is no name for a file or folder.");
        return false;
    }
    if (name == it.name) return false;  // the same bytes, written otherwise ("|ff" for "|FF")
    const FoundName found = FindNativeName(model.folder(), name);
    if (found.ambiguous) {
        warnLater(QStringLiteral("Rename"), shown + "fits several names here that differ only in letter case.");
        return false;
    }
    if (!found.name.empty() && found.name != it.name) {
        warnLater(QStringLiteral("Rename"), shown + "is the name of another item here.");
        return false;
    }
    // What is never deleted is never moved away either: the program would lose its own folder.
    if (ProtectedFromDelete(NativeChild(model.folder(), it.name))) {
        warnLater(QStringLiteral("Rename"), "Cannot rename \"" + VirtualName(it.name) +
                                                "\": it is a drive or holds the folder the program works in.");
        return false;
    }
    if (const int err = RenameNoReplace(NativeChild(model.folder(), it.name), NativeChild(model.folder(), name))) {
        warnLater(QStringLiteral("Rename"), "Cannot rename \"" + VirtualName(it.name) + "\": " + FileErrorText(err));
        return false;
    }
    nameGone(it.name, name);
    it.name = name;
    it.shown = QText(VirtualName(name));
    // The list is read again once the editor is gone; the item keeps its place meanwhile.
    QMetaObject::invokeMethod(
        &dlg,
        [this, name] {
            reread(true);
            selectName(name, false);
        },
        Qt::QueuedConnection);
    return true;
}

// The names in the name field: one, or several in quotes when several may be chosen.
std::vector<std::string> FileDialog::Parts::typedNames() const
{
    const std::string text = StdText(nameEdit->text().trimmed());
    std::vector<std::string> names;
    if (text.empty()) return names;
    if (r.multiSelect && r.kind == DialogKind::FileOpen && text.front() == '"') {
        // Each name in quotes; what stands between them (or after an
        // unclosed quote) names a file too, rather than being left out unsaid.
        auto loose = [&](std::size_t from, std::size_t to) {
            std::string name = text.substr(from, to - from);
            name.erase(0, name.find_first_not_of(' '));
            name.erase(name.find_last_not_of(' ') + 1);
            if (!name.empty()) names.push_back(std::move(name));
        };
        std::size_t at = 0;
        while (at < text.size()) {
            const std::size_t open = text.find('"', at);
            if (open == std::string::npos) {
                loose(at, text.size());
                break;
            }
            loose(at, open);
            const std::size_t end = text.find('"', open + 1);
            if (end == std::string::npos) {
                loose(open + 1, text.size());
                break;
            }
            if (end > open + 1) names.push_back(text.substr(open + 1, end - open - 1));
            at = end + 1;
        }
        if (!names.empty()) return names;
    }
    // One name in quotes, as a copied path often comes, is that name: a name
    // can hold no quote (a path writes a name's own as "|22").
    if (text.size() > 2 && text.front() == '"' && text.back() == '"' &&
        text.find('"', 1) == text.size() - 1) {
        names.push_back(text.substr(1, text.size() - 2));
        return names;
    }
    names.push_back(text);
    return names;
}

FileDialog::FileDialog(QWidget* owner, const DialogRequest& request)
    : QDialog(owner), d(std::make_unique<Parts>(*this, request))
{
    setWindowTitle(!request.title.empty()                   ? QText(request.title)
                   : request.kind == DialogKind::FileSave ? QStringLiteral("Save As")
                   : request.kind == DialogKind::Folder   ? QStringLiteral("Browse For Folder")
                                                          : QStringLiteral("Open"));
    d->build();
    std::string start = request.folder.empty() ? NativeWorkingFolder() : request.folder;
    if (!isFolder(start)) start = NativeWorkingFolder();
    d->show(start);
    (d->r.kind == DialogKind::Folder && !request.editBox ? static_cast<QWidget*>(d->view())
                                                         : static_cast<QWidget*>(d->nameEdit))
        ->setFocus();
}

FileDialog::~FileDialog() = default;

const std::string& FileDialog::folder() const { return d->model.folder(); }

void FileDialog::enter(const std::string& native) { d->show(native); }

void FileDialog::refresh() { d->reread(false); }

const std::vector<std::string>& FileDialog::chosen() const { return d->chosen; }

void FileDialog::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) d->reread(false);
    QDialog::changeEvent(e);
}

void FileDialog::accept()
{
    const std::vector<std::string> names = d->typedNames();
    const QString title = windowTitle();
    auto twins = [&](const std::string& name) {
        d->warn(title, "\"" + name + "\" fits several names here that differ only in letter case.");
    };
    if (d->r.kind == DialogKind::Folder) {
        std::string answer = d->model.folder();
        if (!names.empty()) {
            const auto typed = resolveTyped(d->model.folder(), names.front());
            if (typed && typed->ambiguous) return twins(names.front());
            if (!typed || !isFolder(typed->native)) {
                d->warn(title, names.front() + "\nFolder not found.\nPlease verify the correct folder name was given.");
                return;
            }
            answer = typed->native;
        } else if (const auto rows = d->selectedRows(); !rows.empty()) {
            answer = d->model.path(rows.front());
        }
        if (d->r.refuse)
            if (const std::string why = d->r.refuse({answer}); !why.empty()) return d->warn(title, why);
        d->chosen = {answer};
        QDialog::accept();
        return;
    }
    // A name holds no quote of its own (a path writes one as "|22"): quotes
    // left over from names pasted or half typed are never saved into a name.
    for (const std::string& name : names)
        if (name.find('"') != std::string::npos)
            return d->warn(title, name + "\nThe file name is not valid: a name cannot hold a quote.");
    if (names.empty()) {
        // Open with a folder chosen in the list enters it.
        const auto rows = d->selectedRows();
        if (rows.size() == 1 && d->model.item(rows.front()).folder) d->show(d->model.path(rows.front()));
        return;
    }
    // A mask typed as the name shows the files it fits.
    if (names.size() == 1 && names.front().find_first_of("*?") != std::string::npos &&
        names.front().find_first_of("/\\") == std::string::npos) {
        d->model.setMasks(names.front());
        d->sizeNames();
        return;
    }
    std::vector<std::string> paths;
    for (const std::string& name : names) {
        const auto typed = resolveTyped(d->model.folder(), name);
        if (typed && typed->ambiguous) return twins(name);
        if (!typed) {
            d->warn(title, name + "\nThe path lies on no drive.");
            return;
        }
        if (isFolder(typed->native)) {
            // A typed folder is entered.
            d->show(typed->native);
            d->nameEdit->clear();
            return;
        }
        // A name ending in a separator names a folder, never a file of that name.
        if (name.back() == '\\' || name.back() == '/') {
            d->warn(title, name + "\nFolder not found.\nPlease verify the correct folder name was given.");
            return;
        }
        // A link counts by what it leads to: a dangling one or a loop of links is no file to open.
        if (d->r.kind == DialogKind::FileOpen && d->r.fileMustExist && !reachable(typed->native)) {
            d->warn(title, name + "\nFile not found.\nPlease verify the correct file name was given.");
            return;
        }
        if (d->r.pathMustExist && !isFolder(NativeParent(typed->native))) {
            d->warn(title, "The folder does not exist:\n" + StdText(shownPath(NativeParent(typed->native))));
            return;
        }
        // A name to save under is one the file can be written to, asked as the
        // one write that replaces a user's file asks: a read-only file or a
        // folder that takes no file is told here, not when the work is saved.
        if (d->r.kind == DialogKind::FileSave) {
            const int err = UserFileReplaceable(typed->native);
            struct stat st;
            if (err == EACCES && ::stat(typed->native.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ReadOnlyForUs(st)) {
                d->warn(title, name + "\nThis file is set to read-only.\nTry again with a different file name.");
                return;
            }
            if (err && err != ENOENT) {
                d->warn(title, name + "\nThe file cannot be saved here: " + FileErrorText(err));
                return;
            }
        }
        paths.push_back(typed->native);
    }
    if (d->r.refuse)
        if (const std::string why = d->r.refuse(paths); !why.empty()) return d->warn(title, why);
    d->chosen = std::move(paths);
    QDialog::accept();
}

}  // namespace rt
