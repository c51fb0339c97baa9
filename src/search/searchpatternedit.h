#pragma once

#include "travik_export.h"

#include <QWidget>

#include <memory>

namespace Travik
{
class SearchPattern;

/**
 * Edits one search pattern in place: radio buttons choose its operator and a
 * column of rule rows (one to eight) its rules. The pattern is not owned and
 * must outlive the binding; every change of a row's field or contents is
 * written into it at once.
 */
class TRAVIK_EXPORT SearchPatternEdit : public QWidget
{
    Q_OBJECT
public:
    enum SearchPatternEditOption {
        HideBodyFields = 1,
        HideAgeField = 2,
        ShowMatchAllMessages = 4,
        HideSizeField = 8,
        HideDateField = 0x10,
        HideTagField = 0x20,
    };
    Q_DECLARE_FLAGS(SearchPatternEditOptions, SearchPatternEditOption)

    enum SearchModeType {
        FilterEditMode = 0,
        // Rules for a search in the storage service: only what it can run.
        ServiceSearchMode = 1,
    };

    explicit SearchPatternEdit(QWidget *parent = nullptr, SearchPatternEditOptions options = {}, SearchModeType mode = FilterEditMode);
    ~SearchPatternEdit() override;

    void setSearchPattern(SearchPattern *pattern);
    // Writes the rows into the pattern now.
    void updateSearchPattern();
    // New options for the rows; the operator buttons stay as built.
    void setPatternEditOptions(SearchPatternEditOptions options);

public Q_SLOTS:
    // Writes the rows back, unbinds the pattern and disables the editor.
    void reset();

Q_SIGNALS:
    // A rule changed, so a name made from the pattern may need an update.
    void maybeNameChanged();
    void patternChanged();
    void returnPressed();

private:
    class Private;
    std::unique_ptr<Private> d;
};
}

Q_DECLARE_OPERATORS_FOR_FLAGS(Travik::SearchPatternEdit::SearchPatternEditOptions)
