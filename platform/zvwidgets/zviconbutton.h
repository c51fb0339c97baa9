#pragma once

#include "zvwidgets/zvwidgets_export.h"

#include <QPushButton>
#include <QString>

// A button that shows and holds an icon chosen from the icon theme. The
// chosen icon is known by its name (icon()); setIcon(QIcon) only changes the
// picture. (The icon chooser dialog the button opens on a click is not
// offered: hosts and tests set the name.)
class ZVWIDGETS_EXPORT ZvIconButton : public QPushButton
{
    Q_OBJECT
public:
    enum Group {
        NoGroup = -1,
        Desktop = 0,
        Toolbar,
        MainToolbar,
        Small,
        Panel,
        Dialog,
    };
    enum Context {
        Any = 0,
        Action,
        Application,
        Device,
        MimeType,
        Place,
        Category,
        Emblem,
        StatusIcon,
    };

    explicit ZvIconButton(QWidget *parent = nullptr);
    ~ZvIconButton() override;

    void setIconSize(int size);
    int iconSize() const;
    // Which icons the chooser offers.
    void setIconType(Group group, Context context, bool user = false);
    Group iconGroup() const;
    Context iconContext() const;
    bool userIconsAllowed() const;

    // Chooses an icon by name: shows it and emits iconChanged.
    void setIcon(const QString &name);
    // Shows a picture without choosing an icon.
    void setIcon(const QIcon &icon);
    // The chosen icon's name; empty until one was chosen.
    QString icon() const;
    void resetIcon();

Q_SIGNALS:
    void iconChanged(const QString &name);

private:
    QString m_name;
    Group m_group = Desktop;
    Context m_context = Application;
    bool m_user = false;
    int m_size = 0;
};
