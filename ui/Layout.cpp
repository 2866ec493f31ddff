// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Layout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

namespace {

// Builds a form's controls from a table of rows and converts the table's twips to pixels, with
// small helpers for tab order and selection. BuildControls() creates each widget inside the
// container its row names, so a frame's row must stand before the rows it holds, and the form must
// already have its object name. The object names given there are how the forms find their controls
// afterwards.
constexpr int TwipsPerInch = 1440;

int pixels(int twips, int dotsPerInch)
{
    return (twips * dotsPerInch + TwipsPerInch / 2) / TwipsPerInch;
}

QWidget* make(const ControlRow& row, QWidget* container)
{
    const QString caption = row.caption ? QString::fromUtf8(row.caption) : QString();
    switch (row.kind) {
    case ControlRow::Frame:
        return new QGroupBox(caption, container);
    case ControlRow::List:
        return new QListView(container);
    case ControlRow::Button:
        return new QPushButton(caption, container);
    case ControlRow::Option:
        return new QRadioButton(caption, container);
    case ControlRow::CheckBox:
        return new QCheckBox(caption, container);
    case ControlRow::Label:
        return new QLabel(caption, container);
    case ControlRow::TextBox:
        return new QLineEdit(caption, container);
    case ControlRow::ProgressBar:
        return new QProgressBar(container);
    case ControlRow::ComboBox:
        return new QComboBox(container);
    case ControlRow::Table:
        return new QTableView(container);
    case ControlRow::ItemList:
        return new QListWidget(container);
    }
    // Reached by a kind without a case; BuildControls() uses the result at once, so a new kind
    // needs a case above.
    return nullptr;
}

} // namespace

void BuildControls(QWidget* form, std::span<const ControlRow> rows)
{
    for (const ControlRow& row : rows) {
        const QLatin1String container(row.container);
        QWidget* parent = form->objectName() == container ? form : form->findChild<QWidget*>(container);
        Q_ASSERT(parent);
        QWidget* control = make(row, parent);
        control->setObjectName(QLatin1String(row.name));
        const int x = control->logicalDpiX();
        const int y = control->logicalDpiY();
        // Positions count from the container's corner, not the form's, for a control inside a
        // frame.
        control->setGeometry(pixels(row.left, x), pixels(row.top, y), pixels(row.width, x), pixels(row.height, y));
    }
}

QSize TwipsToPixels(const QWidget* widget, int width, int height)
{
    return {pixels(width, widget->logicalDpiX()), pixels(height, widget->logicalDpiY())};
}

void SetKeyboardOrder(const QList<QWidget*>& order)
{
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
}

// Gives -1 when nothing is selected. The view must have its model already, since that brings the
// selection model.
int SelectedRow(const QAbstractItemView* view)
{
    const QModelIndexList selected = view->selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : selected.first().row();
}
