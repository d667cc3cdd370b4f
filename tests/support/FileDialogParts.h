// The parts of the runtime's file dialog (gui/FileDialog.h) that tests look
// at and drive, found by their object names in the dialog on the screen.
#pragma once

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QStackedWidget>
#include <QTreeView>
#include <string>

#include "gui/FileDialog.h"

namespace kvtest {

struct FileDialogParts {
    rt::FileDialog* dlg = nullptr;
    QListView* list = nullptr;
    QTreeView* tree = nullptr;
    QAbstractItemModel* model = nullptr;
    QLineEdit* name = nullptr;
    QComboBox* types = nullptr;
    QComboBox* lookIn = nullptr;

    // The file dialog that is the active modal window, or none.
    static FileDialogParts Find()
    {
        FileDialogParts p;
        p.dlg = dynamic_cast<rt::FileDialog*>(QApplication::activeModalWidget());
        if (!p.dlg) return p;
        p.list = p.dlg->findChild<QListView*>(QStringLiteral("listView"));
        p.tree = p.dlg->findChild<QTreeView*>(QStringLiteral("treeView"));
        p.model = p.list ? p.list->model() : nullptr;
        p.name = p.dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        p.types = p.dlg->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        p.lookIn = p.dlg->findChild<QComboBox*>(QStringLiteral("lookInCombo"));
        return p;
    }
    bool ok() const { return dlg && list && tree && model && name && types && lookIn; }

    // The view that shows the files now: the detail view or the list.
    QAbstractItemView* shown() const
    {
        auto* stack = qobject_cast<QStackedWidget*>(list->parentWidget());
        return stack && stack->currentWidget() == tree ? static_cast<QAbstractItemView*>(tree)
                                                       : static_cast<QAbstractItemView*>(list);
    }
    // The row that shows a name (as the dialog writes it), in a column; invalid when none does.
    QModelIndex index(const std::string& shownName, int column = 0) const
    {
        const QString want = QString::fromStdString(shownName);
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, 0).data().toString() == want) return model->index(row, column);
        return {};
    }
    // The names listed, in their order.
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (int row = 0; row < model->rowCount(); ++row) out.push_back(model->index(row, 0).data().toString().toStdString());
        return out;
    }
    QAction* action(const char* objectName) const { return dlg->findChild<QAction*>(QString::fromLatin1(objectName)); }
    // As the context menu offers it: enabled there.
    void trigger(const char* objectName) const
    {
        QAction* a = action(objectName);
        a->setEnabled(true);
        a->trigger();
    }
};

}  // namespace kvtest
