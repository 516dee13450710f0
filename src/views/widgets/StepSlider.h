#pragma once

// A slider over a range of numbers in fixed steps (30…65 in steps of 5, 500…1500 in steps of
// 100). It follows a stored value without ever writing it: a value off the grid or outside the
// range puts the knob at the nearest stop and stays stored as it is. Only when the user moves the
// knob is a grid value written (through the binding, and by valueEdited). Each move by the keys or
// a click is an undo step of its own; one drag of the knob is one step.

#include <QString>
#include <QWidget>

#include <string>

#include "model/Binding.h"

class QSlider;

namespace kq {

class StepSlider : public QWidget {
    Q_OBJECT
public:
    StepSlider(double minimum, double maximum, double step, QWidget* parent = nullptr);

    double minimum() const { return minimum_; }
    double maximum() const { return maximum_; }
    double step() const { return step_; }
    int stopCount() const;
    double stopValue(int stop) const;

    // The value followed or last chosen (as stored, also when off the grid).
    double value() const { return value_; }
    // Follows a value: moves the knob, writes nothing, emits nothing.
    void setValue(double value);

    // Reads and writes the value through `binding`, each write an undo step named `step`;
    // refresh() follows the bound value.
    void setBinding(Binding<double> binding, std::string step);
    void refresh();

    // The slider, the Tab stop.
    QSlider* slider() const { return slider_; }
    // What a screen reader calls the slider.
    void setAccessibleLabel(const QString& label);

signals:
    // The user moved the knob to a stop.
    void valueEdited(double value);

private:
    int nearestStop(double value) const;

    double minimum_;
    double maximum_;
    double step_;
    double value_;
    QSlider* slider_;
    Binding<double> binding_;
    std::string undoStep_;
};

} // namespace kq
