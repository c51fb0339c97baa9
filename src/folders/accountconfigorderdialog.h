#pragma once

#include "travik_export.h"

#include <QDialog>

#include <memory>

namespace Travik
{
class TravikSettings;

// Lets the user switch the custom order of the mail accounts on or off and
// arrange the accounts, by dragging or with Up and Down. OK stores the order
// in the settings object; folder trees take it up at their next readConfig().
class TRAVIK_EXPORT AccountConfigOrderDialog : public QDialog
{
    Q_OBJECT
public:
    // The settings are the host's and must outlive the dialog.
    explicit AccountConfigOrderDialog(TravikSettings *settings, QWidget *parent = nullptr);
    // Keeps the window size, also after Cancel.
    ~AccountConfigOrderDialog() override;

private:
    void readConfig();
    void writeConfig();
    void fillAccountList();
    void onUseCustomOrderToggled(bool checked);
    void refreshMoveButtons();
    void onMoveUpClicked();
    void onMoveDownClicked();
    void moveCurrent(int offset);
    void onOkClicked();

    class Private;
    std::unique_ptr<Private> d;
};
}
