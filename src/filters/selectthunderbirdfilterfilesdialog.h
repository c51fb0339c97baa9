#pragma once

#include "travik_export.h"

#include <QDialog>
#include <QStringList>
#include <QUrl>

namespace Travik
{
class SelectThunderbirdFilterFilesWidget;

// The dialog around SelectThunderbirdFilterFilesWidget; OK is available while
// the widget's choice is usable. Keeps its size between uses.
class TRAVIK_EXPORT SelectThunderbirdFilterFilesDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SelectThunderbirdFilterFilesDialog(const QString &settingsPath, QWidget *parent = nullptr);
    ~SelectThunderbirdFilterFilesDialog() override;

    QStringList chosenFiles() const;
    void setStartFolder(const QUrl &url);

private:
    SelectThunderbirdFilterFilesWidget *const mWidget;
};
}
