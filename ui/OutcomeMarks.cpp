// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/OutcomeMarks.h"

#include "collect/PendingList.h"

#include <QColor>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace {

// Answers the decoration role itself: the entry's outcome, read from the source model through the
// proxy, picks one of four dots that all entries share. Every other role passes through unchanged.
QIcon dot(const QColor& colour)
{
    QPixmap picture(12, 12);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(colour.darker(130));
    painter.setBrush(colour);
    painter.drawEllipse(1, 1, 10, 10);
    return QIcon(picture);
}

} // namespace

QVariant OutcomeMarks::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DecorationRole)
        return QIdentityProxyModel::data(index, role);
    // Drawn at the first request for a mark, not at program start, since a QPixmap needs a running
    // QGuiApplication.
    static const QIcon converted = dot(QColor(0x2e, 0x7d, 0x32));
    static const QIcon skipped = dot(QColor(0x9e, 0x9e, 0x9e));
    static const QIcon failed = dot(QColor(0xc6, 0x28, 0x28));
    static const QIcon unprocessed = dot(QColor(0xf9, 0xa8, 0x25));
    switch (EntryOutcome(QIdentityProxyModel::data(index, PendingList::OutcomeRole).toInt())) {
    case EntryOutcome::None:
        break;
    case EntryOutcome::Converted:
        return converted;
    case EntryOutcome::Skipped:
        return skipped;
    case EntryOutcome::Failed:
        return failed;
    case EntryOutcome::Unprocessed:
        return unprocessed;
    }
    // An empty variant means no icon; None and a number outside the listed outcomes both end here.
    return {};
}
