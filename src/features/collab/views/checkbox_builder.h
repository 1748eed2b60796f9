#pragma once

#include <QCheckBox>

#include <functional>
#include <optional>

class QWidget;

namespace hl {

// The check box of a checklist line in the rich-text editor and the note preview: it shows the line's
// value, light blue when checked, and passes every change to the editor as checked or unchecked
// (never as no value).
class CheckboxBuilder
{
public:
    using OnChanged = std::function<void(std::optional<bool>)>;

    static QCheckBox *build(std::optional<bool> value, OnChanged onChanged, QWidget *parent = nullptr);
};

} // namespace hl
