#include "folders/hierarchicalfoldermatcher.h"

#include <QAbstractItemModel>

using namespace Travik;

HierarchicalFolderMatcher::HierarchicalFolderMatcher() = default;

QRegularExpression HierarchicalFolderMatcher::levelExpression(const QString &level, Qt::CaseSensitivity caseSensitivity)
{
    // Folder names often hold brackets ("[Server]/Sent"), so only the star
    // and the question mark keep a wildcard meaning; a bracket typed on its
    // own must not make the whole pattern invalid.
    // The text between wildcards is escaped as a whole: escape() keeps a
    // surrogate pair (an emoji, say) together, while half of one on its own
    // is no valid pattern and would turn the whole level literal.
    QString pattern = QStringLiteral("[^/]*");
    QString literal;
    for (const QChar c : level) {
        if (c == QLatin1Char('*') || c == QLatin1Char('?')) {
            pattern += QRegularExpression::escape(literal) + (c == QLatin1Char('*') ? QStringLiteral("[^/]*") : QStringLiteral("[^/]"));
            literal.clear();
        } else {
            literal += c;
        }
    }
    pattern += QRegularExpression::escape(literal) + QStringLiteral("[^/]*");
    const QRegularExpression::PatternOptions options =
        caseSensitivity == Qt::CaseInsensitive ? QRegularExpression::CaseInsensitiveOption : QRegularExpression::NoPatternOption;
    QRegularExpression expression(QRegularExpression::anchoredPattern(pattern), options);
    if (!expression.isValid()) {
        // Not expected after escaping; match the typed text literally rather
        // than warn on every row.
        expression = QRegularExpression(QRegularExpression::anchoredPattern(QStringLiteral("[^/]*") + QRegularExpression::escape(level)
                                                                             + QStringLiteral("[^/]*")),
                                        options);
    }
    return expression;
}

void HierarchicalFolderMatcher::setPathFilter(const QString &path, Qt::CaseSensitivity caseSensitivity)
{
    m_levels.clear();
    if (path.isEmpty()) {
        return;
    }
    const QStringList levels = path.split(QLatin1Char('/'), Qt::KeepEmptyParts);
    for (const QString &level : levels) {
        m_levels.append(levelExpression(level, caseSensitivity));
    }
}

bool HierarchicalFolderMatcher::isEmpty() const
{
    return m_levels.isEmpty();
}

bool HierarchicalFolderMatcher::matchesPath(const QAbstractItemModel *model, const QModelIndex &index, int role) const
{
    if (!index.isValid()) {
        return false;
    }
    if (m_levels.isEmpty()) {
        return true;
    }
    const int column = index.column();
    QModelIndex current = index;
    for (qsizetype level = m_levels.size() - 1; level >= 0; --level) {
        const QString text = model->data(current, role).toString();
        if (!m_levels.at(level).match(text).hasMatch()) {
            return false;
        }
        if (level == 0) {
            return true;
        }
        current = current.parent();
        if (!current.isValid()) {
            return false;
        }
        current = current.sibling(current.row(), column);
        if (!current.isValid()) {
            return false;
        }
    }
    return false;
}

QModelIndex HierarchicalFolderMatcher::findMatch(const QAbstractItemModel *model, const QModelIndex &parent, int column, int from,
                                                 int to, int role) const
{
    for (int row = from; row < to; ++row) {
        const QModelIndex index = model->index(row, column, parent);
        if (!index.isValid()) {
            continue;
        }
        if (matchesPath(model, index, role)) {
            return index;
        }
        const QModelIndex first = index.sibling(row, 0);
        if (model->hasChildren(first)) {
            const QModelIndex found = findMatch(model, first, column, 0, model->rowCount(first), role);
            if (found.isValid()) {
                return found;
            }
        }
    }
    return QModelIndex();
}

QModelIndex HierarchicalFolderMatcher::firstMatchFrom(const QAbstractItemModel *model, const QModelIndex &start, int role) const
{
    if (!model || !start.isValid()) {
        return QModelIndex();
    }
    const QModelIndex parent = start.parent();
    const int column = start.column();
    const int count = model->rowCount(parent);
    QModelIndex found = findMatch(model, parent, column, start.row(), count, role);
    if (!found.isValid()) {
        found = findMatch(model, parent, column, 0, start.row(), role);
    }
    return found;
}
