#pragma once

#include "travik_export.h"

#include "kernel/tag.h"

#include <QWidget>

#include <memory>

class QCheckBox;
class QLineEdit;
class ZvActionCollection;
class ZvColorCombo;
class ZvIconButton;
class ZvKeySequenceWidget;

namespace Travik
{
// The form that edits how a message tag looks: name, text and background
// colours, bold and italic, icon, shortcut and toolbar button. The host fills
// it through the setters and the child widgets and copies it into a tag with
// recordTagSettings(); the tag's name is the caller's business.
class TRAVIK_EXPORT TagWidget : public QWidget
{
    Q_OBJECT
public:
    // Shortcuts are checked for conflicts against the actions of the given
    // collections; without any, the shortcut editor is disabled.
    explicit TagWidget(const QList<ZvActionCollection *> &actionCollections, QWidget *parent = nullptr);
    ~TagWidget() override;

    void setTagTextColor(const QColor &color);
    void setTagBackgroundColor(const QColor &color);
    void setTagTextFormat(bool bold, bool italic);

    // Copies the form into the tag; a shortcut taken from another action is
    // taken from it now.
    void recordTagSettings(Tag::Ptr tag);

    QLineEdit *tagNameLineEdit() const;
    QCheckBox *textColorCheck() const;
    QCheckBox *textFontCheck() const;
    QCheckBox *backgroundColorCheck() const;
    QCheckBox *inToolBarCheck() const;
    ZvColorCombo *textColorCombo() const;
    ZvColorCombo *backgroundColorCombo() const;
    QCheckBox *textBoldCheck() const;
    QCheckBox *textItalicCheck() const;
    ZvIconButton *iconButton() const;
    ZvKeySequenceWidget *keySequenceWidget() const;

Q_SIGNALS:
    void changed();
    void iconNameChanged(const QString &iconName);

private:
    class Private;
    std::unique_ptr<Private> d;
    friend class AddTagDialog;
};
}
