#pragma once

#include <QComboBox>

// A combo box; in this layer a plain QComboBox (no completion modes).
class ZvComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit ZvComboBox(QWidget *parent = nullptr);
    explicit ZvComboBox(bool readWrite, QWidget *parent = nullptr);
    ~ZvComboBox() override;
};
