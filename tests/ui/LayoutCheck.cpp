// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/ui/LayoutCheck.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Holds a built form against the table of controls and the test's expected placements, recording
// each mismatch as a test failure. The table drives the loop: a row's name is looked up among the
// expectations, then among the form's widgets, and the widget's class must fit the row's kind. A
// missing expectation or widget ends the check there, leaving later rows unexamined; other
// mismatches let it go on.
bool isOfKind(const QWidget* widget, ControlRow::Kind kind)
{
    switch (kind) {
    case ControlRow::Frame:
        return qobject_cast<const QGroupBox*>(widget);
    case ControlRow::List:
        // The cast accepts subclasses, so a QListWidget passes here as well as for ItemList.
        return qobject_cast<const QListView*>(widget);
    case ControlRow::Button:
        return qobject_cast<const QPushButton*>(widget);
    case ControlRow::Option:
        return qobject_cast<const QRadioButton*>(widget);
    case ControlRow::CheckBox:
        return qobject_cast<const QCheckBox*>(widget);
    case ControlRow::Label:
        return qobject_cast<const QLabel*>(widget);
    case ControlRow::TextBox:
        return qobject_cast<const QLineEdit*>(widget);
    case ControlRow::ProgressBar:
        return qobject_cast<const QProgressBar*>(widget);
    case ControlRow::ComboBox:
        return qobject_cast<const QComboBox*>(widget);
    case ControlRow::Table:
        return qobject_cast<const QTableView*>(widget);
    case ControlRow::ItemList:
        return qobject_cast<const QListWidget*>(widget);
    }
    return false;
}

} // namespace

void ExpectLaidOut(const QWidget& form, std::span<const ControlRow> table, std::span<const PlacedControl> expected)
{
    // The loop only finds table rows the test lacks; with unique names, equal sizes rule out the
    // reverse.
    EXPECT_EQ(table.size(), expected.size());
    for (const ControlRow& row : table) {
        SCOPED_TRACE(row.name);
        const auto c = std::find_if(expected.begin(), expected.end(),
                                    [&row](const PlacedControl& p) { return qstrcmp(p.name, row.name) == 0; });
        ASSERT_NE(c, expected.end()) << "the test expects no such control";
        const QWidget* widget = form.findChild<QWidget*>(QLatin1String(row.name));
        ASSERT_NE(widget, nullptr);
        EXPECT_TRUE(isOfKind(widget, row.kind)) << widget->metaObject()->className();
        EXPECT_EQ(widget->parentWidget()->objectName(), QLatin1String(c->container));
        // A QRect without width or height is empty: (8, 16, 0, 0) asks for position 8, 16 and the
        // widget's own size hint.
        if (c->geometry.isEmpty()) {
            EXPECT_EQ(widget->pos(), c->geometry.topLeft());
            EXPECT_EQ(widget->size(), widget->sizeHint());
        } else {
            EXPECT_EQ(widget->geometry(), c->geometry);
        }
        if (c->caption) {
            // A group box keeps its caption in title and has no text property.
            const auto* frame = qobject_cast<const QGroupBox*>(widget);
            EXPECT_EQ(frame ? frame->title() : widget->property("text").toString(), QString::fromUtf8(c->caption));
        }
    }
}
