#pragma once

#include "travik_export.h"

#include "zvcoreaddons/zvjob.h"


class QComboBox;


/**
 * Fills a tag combo box with the storage service's tags in the background:
 * one row per tag, its icon, name and URL (as the row's data). Ends when the
 * listing arrives or when the combo is destroyed first, and then deletes
 * itself.
 */
class TRAVIK_EXPORT FillTagComboJob : public ZvJob
{
    Q_OBJECT
public:
    explicit FillTagComboJob(QComboBox *combo, QObject *parent = nullptr);
    ~FillTagComboJob() override;

    void start() override;

private:
    void onComboDestroyed();
    void onTagsFetched(ZvJob *job);

    QComboBox *mComboBox = nullptr;
};
