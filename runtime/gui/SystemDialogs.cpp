#include "gui/SystemDialogs.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QFontDialog>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLocale>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeView>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "core/Hook.h"
#include "gra/FontMap.h"
#include "gra/QtText.h"
#include "gui/App.h"
#include "gui/Native.h"
#include "sys/Paths.h"

namespace rt {

namespace {

using detail::QText;
using detail::StdText;

detail::Hook<DialogHandler> g_handler;

// "*.*" is every name on Windows, with a dot or without.
QString qtPatterns(const std::string& mask)
{
    QStringList out;
    for (const QString& m : detail::QText(mask).split(u';', Qt::SkipEmptyParts)) {
        const QString t = m.trimmed();
        out << (t == QLatin1String("*.*") ? QStringLiteral("*") : t);
    }
    return out.join(u' ');
}

QWidget* ownerWindow(const PartRef& owner)
{
    const PartRef o = owner ? owner : SetAppWindow();
    QWidget* w = o ? detail::WidgetOf(o) : nullptr;
    return w ? w->window() : nullptr;
}

void setUpFileDialog(QFileDialog& dlg, const DialogRequest& r)
{
    switch (r.kind) {
    case DialogKind::Folder:
        dlg.setFileMode(QFileDialog::Directory);
        dlg.setOption(QFileDialog::ShowDirsOnly);
        if (!r.prompt.empty()) dlg.setLabelText(QFileDialog::LookIn, detail::QText(r.prompt));
        // The prompt the callers write asks for OK, the platform's word for it.
        dlg.setLabelText(QFileDialog::Accept, QStringLiteral("OK"));
        if (!r.editBox) {
            for (const char* name : {"fileNameEdit", "fileNameLabel"})
                if (auto* w = dlg.findChild<QWidget*>(QLatin1String(name))) w->hide();
        }
        return;
    case DialogKind::FileSave:
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setFileMode(QFileDialog::AnyFile);
        dlg.setOption(QFileDialog::DontConfirmOverwrite);
        break;
    case DialogKind::Color:
    case DialogKind::Print:
    case DialogKind::Font:
        return;  // not file dialogs
    case DialogKind::FileOpen:
        dlg.setFileMode(r.multiSelect     ? QFileDialog::ExistingFiles
                        : r.fileMustExist ? QFileDialog::ExistingFile
                                          : QFileDialog::AnyFile);
        break;
    }
    QStringList filters;
    for (const FileFilter& f : r.filters)
        filters << detail::QText(f.description) + QStringLiteral(" (") + qtPatterns(f.mask) + u')';
    if (filters.isEmpty()) return;
    // The list shows the descriptions only, as callers wrote them.
    dlg.setOption(QFileDialog::HideNameFilterDetails);
    dlg.setNameFilters(filters);
    dlg.selectNameFilter(filters.value(r.filterIndex - 1, filters.first()));
}

// Qt's dialog takes a typed name in a folder that does not exist; asked
// for, it is refused as the user types it.
class FileDialog : public QFileDialog {
public:
    FileDialog(QWidget* owner, bool pathMustExist) : QFileDialog(owner), m_pathMustExist(pathMustExist) {}
    void accept() override
    {
        if (m_pathMustExist)
            for (const QString& f : selectedFiles())
                if (!QFileInfo(f).dir().exists()) {
                    QMessageBox::warning(this, windowTitle(), QStringLiteral("The folder does not exist:\n") +
                                                                  QDir::toNativeSeparators(QFileInfo(f).path()));
                    return;
                }
        QFileDialog::accept();
    }

private:
    bool m_pathMustExist;
};

// What the dialog shows of each file, without the per-file work of Qt's
// provider, which cost more than all the rest on a large folder: the type
// column names a file by its extension ("TXT File", "File") instead of asking
// the MIME database, and a file's icon is looked up once per extension. Called
// from the model's gatherer thread too.
class FileTypes : public QFileIconProvider {
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override
    {
        const QString suffix = info.suffix().toLower();
        if (!info.isFile() || suffix.isEmpty()) return QFileIconProvider::icon(info);
        std::lock_guard lock(m_mutex);
        auto it = m_icons.find(suffix);
        if (it == m_icons.end()) it = m_icons.emplace(suffix, QFileIconProvider::icon(info)).first;
        return it->second;
    }
    QString type(const QFileInfo& info) const override
    {
        if (!info.isFile()) return QFileIconProvider::type(info);
        const QString suffix = info.suffix();
        return suffix.isEmpty() ? QStringLiteral("File") : suffix.toUpper() + QStringLiteral(" File");
    }

private:
    mutable std::mutex m_mutex;
    mutable std::map<QString, QIcon> m_icons;
};

// The list's size and date columns are as wide as the widest text the list
// writes in them (its numbers and dates in the system's way), so that none
// is cut; they can still be made wider.
void widenColumns(QFileDialog& dlg)
{
    auto* view = dlg.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view) return;
    const QLocale here = QLocale::system();
    QStringList sizes, dates;
    for (double unit = 1; unit < 1e15; unit *= 1024) sizes << here.formattedDataSize(qint64(1023.99 * unit));
    for (int month = 1; month <= 12; ++month)
        dates << here.toString(QDateTime(QDate(2000, month, 28), QTime(23, 58, 58)), QLocale::ShortFormat);
    // What the list's items ask of the style for such a text.
    QStyleOptionViewItem item;
    item.initFrom(view);
    item.features = QStyleOptionViewItem::HasDisplay;
    auto widen = [&](int column, const QStringList& texts) {
        int need = 0;
        for (const QString& t : texts) {
            item.text = t;
            need = std::max(need, view->style()->sizeFromContents(QStyle::CT_ItemViewItem, &item, {}, view).width());
        }
        if (view->header()->sectionSize(column) < need) view->header()->resizeSection(column, need);
    };
    widen(1, sizes);
    widen(3, dates);
}

// The dialog's own file commands, made the program's. Delete is the
// request's (the shell's file operation, with its question: to the Trash,
// never into another mount or through a link), or none. A rename takes no name that fits case
// twins or names another item, and never replaces (Qt's rename refuses an
// existing name); nothing is moved by dropping it. New Folder opens a "New Folder" that is there, found as
// every name is, for renaming, rather than making its case twin. Where this
// Qt keeps its commands otherwise, the dialog offers none of them.
class FileCommands : public QIdentityProxyModel {
public:
    FileCommands(QFileDialog& dlg, const DialogRequest& r) : QIdentityProxyModel(&dlg), m_dlg(dlg), m_delete(r.deleteFiles)
    {
    }

    // False when the dialog's parts are not where this Qt keeps them.
    bool install()
    {
        m_model = m_dlg.findChild<QFileSystemModel*>();
        m_list = m_dlg.findChild<QAbstractItemView*>(QStringLiteral("listView"));
        m_tree = m_dlg.findChild<QAbstractItemView*>(QStringLiteral("treeView"));
        auto* deleteAction = m_dlg.findChild<QAction*>(QStringLiteral("qt_delete_action"));
        auto* newFolderAction = m_dlg.findChild<QAction*>(QStringLiteral("qt_new_folder_action"));
        auto* newFolderButton = m_dlg.findChild<QAbstractButton*>(QStringLiteral("newFolderButton"));
        QList<QShortcut*> deleteKeys;
        for (QShortcut* key : m_dlg.findChildren<QShortcut*>())
            if (key->key() == QKeySequence(QKeySequence::Delete)) deleteKeys << key;
        if (!m_model || !m_list || !m_tree || !deleteAction || !newFolderAction || !newFolderButton ||
            deleteKeys.isEmpty())
            return false;
        for (QAction* action : {deleteAction, newFolderAction}) QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
        QObject::disconnect(newFolderButton, &QAbstractButton::clicked, nullptr, nullptr);
        QObject::connect(deleteAction, &QAction::triggered, this, [this] { deleteSelected(); });
        deleteAction->setVisible(bool(m_delete));
        QObject::connect(newFolderAction, &QAction::triggered, this, [this] { newFolder(); });
        QObject::connect(newFolderButton, &QAbstractButton::clicked, this, [this] { newFolder(); });
        for (QShortcut* key : deleteKeys) {
            QObject::disconnect(key, &QShortcut::activated, nullptr, nullptr);
            QObject::connect(key, &QShortcut::activated, this, [this] { deleteSelected(); });
            key->setEnabled(bool(m_delete));
        }
        setSourceModel(m_model);
        m_dlg.setProxyModel(this);  // renames reach setData below
        for (QAbstractItemView* view : {m_list, m_tree}) view->viewport()->installEventFilter(this);
        return true;
    }

    // Return reaches a view's viewport only from the rename field, which leaves
    // it on: it ends the rename and opens nothing (the view would open the
    // folder under the field).
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress) return QIdentityProxyModel::eventFilter(watched, e);
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        e->accept();
        return true;
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role != Qt::EditRole) return QIdentityProxyModel::setData(index, value, role);
        const QModelIndex item = mapToSource(index);
        const QString name = value.toString();
        if (name.isEmpty() || name == m_model->fileName(item)) return false;
        const std::string refusal = renameRefusal(m_model->filePath(item), name);
        if (!refusal.empty()) {
            // Told once the view has closed its editor: a box of its own loop inside the editor's
            // commit would let the view go on with an editor that is gone.
            QMetaObject::invokeMethod(
                this, [this, text = QText(refusal)] { QMessageBox::warning(&m_dlg, QStringLiteral("Rename"), text); },
                Qt::QueuedConnection);
            return false;
        }
        return QIdentityProxyModel::setData(index, value, role);
    }

    // Nothing is copied or moved by dropping it on the dialog.
    bool canDropMimeData(const QMimeData*, Qt::DropAction, int, int, const QModelIndex&) const override { return false; }
    bool dropMimeData(const QMimeData*, Qt::DropAction, int, int, const QModelIndex&) override { return false; }

private:
    static std::string renameRefusal(const QString& path, const QString& name)
    {
        const std::string shown = "\"" + StdText(name) + "\" ";
        if (name == u'.' || name == QLatin1String("..") || name.contains(u'/'))
            return shown + "is no name for a file or folder.";
        const std::string from = ToVirtual(StdText(path));
        auto found = ResolveNative(from.substr(0, from.rfind('\\')) + "\\" + VirtualName(StdText(name)));
        if (from.empty() || !found) return "The folder lies on no drive.";
        if (found->ambiguous) return shown + "fits several names here that differ only in letter case.";
        // Found without case, the item itself takes the new spelling; any other is there already.
        if (found->found && NormalizeNative(found->path) != NormalizeNative(StdText(path)))
            return shown + "is the name of another item here.";
        return {};
    }

    QAbstractItemView* view() const { return m_tree->isVisible() ? m_tree : m_list; }

    void deleteSelected()
    {
        std::vector<std::string> chosen;
        for (const QModelIndex& row : m_list->selectionModel()->selectedRows())
            if (row != m_list->rootIndex()) chosen.push_back(StdText(m_model->filePath(mapToSource(row))));
        if (m_delete && !chosen.empty()) m_delete(chosen);
    }

    void newFolder()
    {
        const std::string folder = StdText(m_dlg.directory().absolutePath());
        const std::string name = "New Folder";
        const FoundName there = FindNativeName(folder, name);
        if (there.ambiguous) {
            QMessageBox::warning(&m_dlg, QStringLiteral("New Folder"),
                                 QStringLiteral("\"New Folder\" fits several names here that differ only in letter case."));
            return;
        }
        const QModelIndex parent = m_model->index(QText(folder));
        const QModelIndex made = there.name.empty() ? m_model->mkdir(parent, QText(name))
                                                    : m_model->index(QText(folder + "/" + there.name));
        const QModelIndex shown = mapFromSource(made);
        if (!shown.isValid()) return;
        view()->setCurrentIndex(shown);
        view()->edit(shown);
    }

    QFileDialog& m_dlg;
    const std::function<void(const std::vector<std::string>&)> m_delete;
    QFileSystemModel* m_model = nullptr;
    QAbstractItemView* m_list = nullptr;
    QAbstractItemView* m_tree = nullptr;
};

// The dialog runs modal; the runtime's input filter lets input reach the
// innermost modal window only.
bool runModal(QDialog& dlg)
{
    dlg.setWindowModality(dlg.parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    detail::PushModalWindow(&dlg);
    const bool accepted = dlg.exec() == QDialog::Accepted;
    detail::RemoveModalWindow(&dlg);
    return accepted;
}

DialogAnswer showPrint(const DialogRequest& r)
{
    QPrinter printer;
    if (!r.printer.empty()) printer.setPrinterName(detail::QText(r.printer));
    QPrintDialog dlg(&printer, ownerWindow(r.owner));
    if (!r.title.empty()) dlg.setWindowTitle(detail::QText(r.title));
    dlg.setOption(QAbstractPrintDialog::PrintSelection, r.enableMark);
    dlg.setOption(QAbstractPrintDialog::PrintToFile, r.enablePrintToFile);
    dlg.setOption(QAbstractPrintDialog::PrintCollateCopies, r.enableCollate);
    dlg.setOption(QAbstractPrintDialog::PrintPageRange, true);
    // Range codes 1, 2, 3: marked part, all pages, page range.
    dlg.setPrintRange(r.printRange == 1   ? QAbstractPrintDialog::Selection
                      : r.printRange == 3 ? QAbstractPrintDialog::PageRange
                                          : QAbstractPrintDialog::AllPages);
    if (r.fromPage > 0 && r.toPage >= r.fromPage) dlg.setFromTo(r.fromPage, r.toPage);
    DialogAnswer a;
    if (!runModal(dlg)) return a;
    a.accepted = true;
    a.printer = detail::StdText(printer.printerName());
    a.printToFile = !printer.outputFileName().isEmpty();
    if (a.printToFile) a.paths.push_back(detail::StdText(printer.outputFileName()));
    a.collate = printer.collateCopies();
    a.numCopies = printer.copyCount();
    a.printRange = dlg.printRange() == QAbstractPrintDialog::Selection   ? 1
                   : dlg.printRange() == QAbstractPrintDialog::PageRange ? 3
                                                                         : 2;
    a.fromPage = dlg.fromPage();
    a.toPage = dlg.toPage();
    return a;
}

DialogAnswer showFont(const DialogRequest& r)
{
    // The faces the program names are drawn by installed families (FontMap.h): the dialog speaks of those.
    QFont initial = QFontFromCompound(r.familyName.empty() ? std::string("Arial") : r.familyName, QFont());
    if (r.pointSize > 0) initial.setPointSizeF(r.pointSize);
    QFontDialog dlg(initial, ownerWindow(r.owner));
    dlg.setOption(QFontDialog::DontUseNativeDialog);
    if (!r.title.empty()) dlg.setWindowTitle(detail::QText(r.title));
    if (r.position) {
        // The bottom-left corner where asked; the frame's height is known once the dialog shows.
        const int deskH = AppDesktop()->currentSize().h;
        const QPoint corner(r.position->x, deskH - r.position->y);
        dlg.adjustSize();
        dlg.move(corner.x(), corner.y() - dlg.height());
        // Once the window manager framed it (a few turns after it shows), the frame's height is known.
        auto* settle = new QTimer(&dlg);
        settle->setInterval(20);
        QObject::connect(settle, &QTimer::timeout, &dlg, [&dlg, corner, settle, turns = 0]() mutable {
            const bool framed = dlg.frameGeometry().height() > dlg.height();
            if (framed || ++turns == 25) {
                settle->stop();
                // Where asked, but kept on the screen: a wide dialog is moved in rather than cut off.
                const QRect frame = dlg.frameGeometry();
                QRect at(QPoint(corner.x(), corner.y() - frame.height()), frame.size());
                if (const QScreen* screen = dlg.screen()) {
                    const QRect room = screen->availableGeometry();
                    at.moveLeft(std::max(room.left(), std::min(at.left(), room.right() + 1 - at.width())));
                    at.moveTop(std::max(room.top(), std::min(at.top(), room.bottom() + 1 - at.height())));
                }
                dlg.move(at.topLeft());
            }
        });
        settle->start();
    }
    DialogAnswer a;
    if (!runModal(dlg)) return a;
    const QFont f = dlg.selectedFont();
    a.accepted = true;
    a.font = MakeCompoundName({int(std::lround(f.pointSizeF())), ProgramFace(detail::StdText(f.family())), f.bold(),
                               f.italic()});
    a.underScore = f.underline();
    a.strikeOut = f.strikeOut();
    return a;
}

QColor qtColor(ColorRef c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

ColorRef colorRef(const QColor& c) { return ColorRef(c.red()) | ColorRef(c.green()) << 8 | ColorRef(c.blue()) << 16; }

// Qt's colour dialog always shows the part that defines custom colours (the
// picker, the luminance bar, the value fields and "Add to Custom Colors").
// Closed, that part waits behind a button that opens it, or that is disabled
// when it may not be opened.
void closeCustomPart(QColorDialog& dlg, bool mayOpen)
{
    QList<QWidget*> part;
    for (QWidget* w : dlg.findChildren<QWidget*>()) {
        const QByteArray cls = w->metaObject()->className();
        if (cls.endsWith("QColorPicker") || cls.endsWith("QColorLuminancePicker") || cls.endsWith("QColorShower"))
            part << w;
        else if (auto* b = qobject_cast<QPushButton*>(w); b && b->text().contains(QLatin1String("Custom")))
            part << w;
    }
    auto* buttons = dlg.findChild<QDialogButtonBox*>();
    if (part.isEmpty() || !buttons) return;
    for (QWidget* w : part) w->hide();
    auto* open = buttons->addButton(QStringLiteral("&Define Custom Colors >>"), QDialogButtonBox::ActionRole);
    open->setObjectName(QStringLiteral("defineCustomColors"));
    open->setEnabled(mayOpen);
    QObject::connect(open, &QPushButton::clicked, &dlg, [part, open] {
        for (QWidget* w : part) w->show();
        open->setEnabled(false);
    });
    dlg.adjustSize();
}

// Custom colours go in two rows of eight, box by box along each row; Qt
// numbers its boxes down the columns.
int qtCustomIndex(int box) { return box % 8 * 2 + box / 8; }

DialogAnswer showColor(const DialogRequest& r)
{
    for (int i = 0; i < 16; ++i)
        QColorDialog::setCustomColor(qtCustomIndex(i), qtColor(r.customColors[std::size_t(i)]));
    QColorDialog dlg(ownerWindow(r.owner));
    dlg.setOption(QColorDialog::DontUseNativeDialog);
    dlg.setCurrentColor(qtColor(r.color));
    if (!r.title.empty()) dlg.setWindowTitle(detail::QText(r.title));
    if (r.customPart != 1) closeCustomPart(dlg, r.customPart != -1);
    const bool chosen = runModal(dlg);
    DialogAnswer a;
    a.accepted = chosen;
    a.color = chosen ? colorRef(dlg.selectedColor()) : r.color;
    for (int i = 0; i < 16; ++i) a.customColors[std::size_t(i)] = colorRef(QColorDialog::customColor(qtCustomIndex(i)));
    return a;
}

DialogAnswer showReal(const DialogRequest& r)
{
    if (r.kind == DialogKind::Color) return showColor(r);
    if (r.kind == DialogKind::Print) return showPrint(r);
    if (r.kind == DialogKind::Font) return showFont(r);
    FileTypes types;  // outlives the dialog, whose model uses it
    FileDialog dlg(ownerWindow(r.owner), r.pathMustExist && r.kind != DialogKind::Folder);
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setIconProvider(&types);
    dlg.setOption(QFileDialog::DontUseCustomDirectoryIcons);
    if (!r.title.empty()) dlg.setWindowTitle(detail::QText(r.title));
    if (!r.folder.empty()) dlg.setDirectory(detail::QText(r.folder));
    setUpFileDialog(dlg, r);
    widenColumns(dlg);
    auto* commands = new FileCommands(dlg, r);
    if (!commands->install()) {
        delete commands;
        dlg.setOption(QFileDialog::ReadOnly);
    }
    DialogAnswer a;
    if (!runModal(dlg)) return a;
    a.accepted = true;
    for (const QString& f : dlg.selectedFiles()) a.paths.push_back(detail::StdText(f));
    return a;
}

}  // namespace

DialogAnswer ShowSystemDialog(const DialogRequest& request)
{
    if (DialogHandler handler = g_handler.get()) return handler(request);
    return OnGui([&] { return showReal(request); });
}

DialogHandler SetDialogHandler(DialogHandler handler) { return g_handler.set(std::move(handler)); }

}  // namespace rt
