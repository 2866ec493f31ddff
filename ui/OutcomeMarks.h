// SPDX-License-Identifier: GPL-3.0-or-later
// The pending list as the list box shows it: each entry marked with the outcome of the last
// run that worked on it, a coloured dot (green converted, grey skipped, red failed, amber
// left unprocessed), and no mark before a run.
#pragma once

#include <QIdentityProxyModel>

class OutcomeMarks : public QIdentityProxyModel
{
    Q_OBJECT

public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};
