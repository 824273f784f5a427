#include "TabDialog.h"

#include <QKeyEvent>

TabDialog::TabDialog(int templateId, QWidget* parent) : tk::Dialog(templateId, parent) {}

TabDialog::~TabDialog() = default;

void TabDialog::ChildDialogKey(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    tk::Dialog::ChildDialogKey(event);
}
