// Building Qt widgets from a dialog template: one widget a control, placed
// in dialog units, in tab order, labels linked to their inputs.
#include "ui/qt/dialog_builder.h"

#include <algorithm>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>

namespace tavrix::qt {

namespace {

constexpr const char* kSortedProperty = "tavrixSorted";

QWidget* CreateControl(QWidget& dialog, const ControlTemplate& control)
{
    const QString text = QString::fromUtf8(control.text);
    switch (control.kind) {
    case ControlKind::GroupBox: {
        auto* box = new QGroupBox(text, &dialog);
        box->setFocusPolicy(Qt::NoFocus);
        return box;
    }
    case ControlKind::Static: {
        auto* label = new QLabel(text, &dialog);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return label;
    }
    case ControlKind::ComboBox: {
        auto* list = new QComboBox(&dialog);
        list->setEditable(!(control.style & kDropDownList));
        list->setProperty(kSortedProperty, bool(control.style & kSorted));
        return list;
    }
    case ControlKind::Edit: {
        auto* edit = new QLineEdit(text, &dialog);
        edit->setFrame(control.style & kBorder);
        return edit;
    }
    case ControlKind::PushButton: {
        auto* button = new QPushButton(text, &dialog);
        // Only a default push button answers Enter by itself; any other
        // button is pressed by Enter only while it has the focus, which the
        // dialog handles.
        const bool isDefault = control.style & kDefPushButton;
        button->setAutoDefault(isDefault);
        button->setDefault(isDefault);
        return button;
    }
    }
    return nullptr;
}

Qt::FocusPolicy FocusPolicyOf(const ControlTemplate& control)
{
    switch (control.kind) {
    case ControlKind::GroupBox:
    case ControlKind::Static:
        return Qt::NoFocus;
    default:
        return (control.style & kTabStop) ? Qt::StrongFocus : Qt::ClickFocus;
    }
}

bool TakesInput(ControlKind kind) { return kind == ControlKind::Edit || kind == ControlKind::ComboBox; }

}  // namespace

std::vector<QWidget*> BuildDialogControls(QWidget& dialog, const DialogTemplate& layout, const DialogBaseUnits& units)
{
    dialog.setWindowTitle(QString::fromUtf8(layout.caption));
    dialog.setFixedSize(units.ToPixelsX(layout.cx), units.ToPixelsY(layout.cy));

    std::vector<QWidget*> widgets;
    widgets.reserve(layout.controls.size());
    QWidget* previousTabStop = nullptr;
    for (const ControlTemplate& control : layout.controls) {
        QWidget* widget = CreateControl(dialog, control);
        QRect geometry = units.ToPixels(QRect(control.x, control.y, control.cx, control.cy));
        // A drop-down list's template height is that of its open list; the
        // closed box is as tall as its font needs.
        if (control.kind == ControlKind::ComboBox)
            geometry.setHeight(widget->sizeHint().height());
        // Fonts differ in how wide their punctuation is next to their
        // letters; a label is never cut short, it reaches into the gap
        // before its box instead.
        if (control.kind == ControlKind::Static)
            geometry.setWidth(std::max(geometry.width(), widget->sizeHint().width()));
        widget->setGeometry(geometry);
        widget->setFocusPolicy(FocusPolicyOf(control));
        if (control.style & kTabStop) {
            if (previousTabStop)
                QWidget::setTabOrder(previousTabStop, widget);
            previousTabStop = widget;
        }
        widgets.push_back(widget);
    }

    // A label names the input that follows it, for the label's mnemonic and
    // for screen readers, which read the label as the input's name.
    for (std::size_t i = 0; i + 1 < widgets.size(); ++i) {
        if (layout.controls[i].kind == ControlKind::Static && TakesInput(layout.controls[i + 1].kind))
            static_cast<QLabel*>(widgets[i])->setBuddy(widgets[i + 1]);
    }
    return widgets;
}

int AddListEntry(QComboBox& list, const QString& text)
{
    int index = list.count();
    if (list.property(kSortedProperty).toBool()) {
        index = 0;
        while (index < list.count() && QString::compare(list.itemText(index), text, Qt::CaseInsensitive) <= 0)
            ++index;
    }
    list.insertItem(index, text);
    return index;
}

}  // namespace tavrix::qt
