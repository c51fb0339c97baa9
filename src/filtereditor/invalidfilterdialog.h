#pragma once

#include "travik_export.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <memory>

namespace Travik
{
class InvalidFilterListView;
class InvalidFilterInfoWidget;

/**
 * One filter refused before the editor saves: its name and why it is
 * invalid (possibly empty).
 */
class TRAVIK_EXPORT InvalidFilterInfo
{
public:
    InvalidFilterInfo() = default;
    InvalidFilterInfo(const QString &name, const QString &information);

    QString name() const;
    QString information() const;
    void setName(const QString &name);
    void setInformation(const QString &information);

    bool operator==(const InvalidFilterInfo &other) const;

private:
    QString mName;
    QString mInformation;
};

/**
 * The explanation above the list of refused filters.
 */
class TRAVIK_EXPORT InvalidFilterWidget : public QWidget
{
    Q_OBJECT
public:
    explicit InvalidFilterWidget(QWidget *parent = nullptr);
    ~InvalidFilterWidget() override;

    void setInvalidFilters(const QList<InvalidFilterInfo> &lst);

Q_SIGNALS:
    void showDetails(const QString &details);
    void hideInformationWidget();

private:
    InvalidFilterListView *mInvalidFilterListWidget = nullptr;
};

/**
 * Reports the filters that a save would drop. "Discard" (accept) lets the
 * save go on without them; Cancel stops it. Keeps its size.
 */
class TRAVIK_EXPORT InvalidFilterDialog : public QDialog
{
    Q_OBJECT
public:
    explicit InvalidFilterDialog(QWidget *parent = nullptr);
    ~InvalidFilterDialog() override;

    void setInvalidFilters(const QList<InvalidFilterInfo> &lst);

private:
    InvalidFilterWidget *mInvalidFilterWidget = nullptr;
    InvalidFilterInfoWidget *mInvalidFilterInfoWidget = nullptr;
};
}
