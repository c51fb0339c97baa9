#pragma once

#include "travik_export.h"

#include <QList>
#include <QModelIndex>
#include <QRegularExpression>

class QAbstractItemModel;

namespace Travik
{
// Matches a typed folder path ("loc/inb") against the rows of a folder
// model: each level of the path is a pattern that must occur in the name of
// the row at that level, the last level in the row itself, the one before in
// its parent, and so on. "*" stands for any run of characters and "?" for
// any one character; everything else, brackets included, matches itself.
class TRAVIK_EXPORT HierarchicalFolderMatcher
{
public:
    HierarchicalFolderMatcher();

    // Rebuilds the level patterns from the path; an empty path clears them.
    void setPathFilter(const QString &path, Qt::CaseSensitivity caseSensitivity);
    [[nodiscard]] bool isEmpty() const;
    // Whether the index and its ancestors match the levels of the path; true
    // for every valid index while no path is set.
    [[nodiscard]] bool matchesPath(const QAbstractItemModel *model, const QModelIndex &index, int role = Qt::DisplayRole) const;
    // The first matching row from start on: start's level and everything
    // below it, depth first in row order, wrapping once to the top of the
    // level. Invalid when nothing matches.
    [[nodiscard]] QModelIndex firstMatchFrom(const QAbstractItemModel *model, const QModelIndex &start, int role = Qt::DisplayRole) const;

    // The regular expression a level of a typed path becomes.
    [[nodiscard]] static QRegularExpression levelExpression(const QString &level, Qt::CaseSensitivity caseSensitivity);

private:
    QModelIndex findMatch(const QAbstractItemModel *model, const QModelIndex &parent, int column, int from, int to, int role) const;
    QList<QRegularExpression> m_levels;
};
}
