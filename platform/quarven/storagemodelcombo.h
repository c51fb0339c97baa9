#pragma once

#include "quarven/quarven_export.h"

#include "ombrel/collection.h"

#include <QComboBox>
#include <QPushButton>

namespace Quarven::Utils
{
// A choice of the message list that a folder may override: the combo lists
// the choices (id as item data, the first one is the default), and reads or
// writes the folder's own choice in "quarvenrc", group per kind, key the
// folder id in decimal.
class QUARVEN_EXPORT StorageModelComboBox : public QComboBox
{
    Q_OBJECT
public:
    ~StorageModelComboBox() override;

    // Shows the folder's own choice, or the default one when it has none (or
    // one no longer offered); usesPrivate tells which.
    void readStorageModelConfig(const Ombrel::Collection &collection, bool &usesPrivate);
    // With usesPrivate the current choice becomes the folder's own, else the
    // folder's own choice is removed. An empty id writes nothing.
    void writeStorageModelConfig(const QString &id, bool usesPrivate) const;
    // The id of the current choice.
    QString currentId() const;
    void selectDefault();

protected:
    StorageModelComboBox(const QString &group, const QList<std::pair<QString, QString>> &choices, QWidget *parent);

private:
    QString m_group;
};

// How messages are grouped and threaded.
class QUARVEN_EXPORT AggregationComboBox : public StorageModelComboBox
{
    Q_OBJECT
public:
    explicit AggregationComboBox(QWidget *parent = nullptr);
};

// How the message list looks.
class QUARVEN_EXPORT ThemeComboBox : public StorageModelComboBox
{
    Q_OBJECT
public:
    explicit ThemeComboBox(QWidget *parent = nullptr);
};

// Opens the editor of the choices of its combo; configureDialogCompleted()
// is signalled when the editor closes. The editor is left out: a click
// completes at once.
class QUARVEN_EXPORT StorageModelConfigButton : public QPushButton
{
    Q_OBJECT
public:
    ~StorageModelConfigButton() override;
    StorageModelComboBox *comboBox() const;

Q_SIGNALS:
    void configureDialogCompleted();

protected:
    StorageModelConfigButton(QWidget *parent, StorageModelComboBox *combo);

private:
    StorageModelComboBox *m_combo;
};

class QUARVEN_EXPORT AggregationConfigButton : public StorageModelConfigButton
{
    Q_OBJECT
public:
    AggregationConfigButton(QWidget *parent, AggregationComboBox *combo);
};

class QUARVEN_EXPORT ThemeConfigButton : public StorageModelConfigButton
{
    Q_OBJECT
public:
    ThemeConfigButton(QWidget *parent, ThemeComboBox *combo);
};
}
