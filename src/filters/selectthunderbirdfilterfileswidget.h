#pragma once

#include "travik_export.h"

#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <memory>

namespace Travik
{
/**
 * Chooses filter files of Thunderbird or of a relative (Icedove, SeaMonkey):
 * either one file anywhere, or any of the filter files found in one of the
 * profiles listed under the program's settings directory.
 */
class TRAVIK_EXPORT SelectThunderbirdFilterFilesWidget : public QWidget
{
    Q_OBJECT
public:
    // settingsPath: the program's settings directory, holding profiles.ini.
    explicit SelectThunderbirdFilterFilesWidget(const QString &settingsPath, QWidget *parent = nullptr);
    ~SelectThunderbirdFilterFilesWidget() override;

    // File mode: the requester's file; profile mode: the selected files.
    QStringList chosenFiles() const;
    void setStartFolder(const QUrl &url);

Q_SIGNALS:
    // Whether the current choice can be accepted.
    void enableOkButton(bool enabled);

private:
    class Private;
    std::unique_ptr<Private> d;
};
}
