#pragma once

// A disclosure group: a header row with a chevron and either a title or a switch, and a content
// widget shown below it while the group is open. The open state belongs to the group (it is view
// state, never stored): the chevron opens and closes it (and, with a title, a click anywhere on the
// header row), and the owner may open or close it when a model value changes. The header switch is the owner's to bind;
// toggling it never opens or closes the group by itself.

#include <QWidget>

#include <string>

#include "model/Binding.h"

class QLabel;
class QSpacerItem;
class QToolButton;
class QVBoxLayout;

namespace kq {

class SwitchButton;
class Transition;

class DisclosureGroup : public QWidget {
    Q_OBJECT
public:
    enum class Header { title, titledSwitch };

    // Closed at first.
    explicit DisclosureGroup(const QString& title, Header header = Header::title, QWidget* parent = nullptr);

    QString title() const;

    // The content shown while open; the group takes ownership (replacing an earlier one).
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }
    // How far the content stands in from the header's left edge (22 points unless set): a group
    // nested deep in a narrow column may take less, so that its content's labels have room.
    void setContentIndent(int indent);

    bool isExpanded() const { return expanded_; }
    // Opens or closes the group, animated unless animations are off; emits expandedChanged when it
    // changes.
    void setExpanded(bool expanded);

    // The header switch (Header::titledSwitch), else nullptr.
    SwitchButton* headerSwitch() const { return switch_; }
    // Binds the header switch: the user's toggles are written through `binding`, each as an undo
    // step named `step` (the title when empty), and refresh() shows the bound value without
    // writing it.
    void bindSwitch(Binding<bool> binding, std::string step = {});
    void refresh();

    // The chevron button that opens and closes the group.
    QToolButton* disclosureButton() const { return chevron_; }

signals:
    void expandedChanged(bool expanded);
    // The user toggled the header switch (after the binding was written).
    void switchToggled(bool on);

private:
    void updateContentHeight();

    bool expanded_ = false;
    QToolButton* chevron_;
    QLabel* titleLabel_ = nullptr;
    SwitchButton* switch_ = nullptr;
    QWidget* holder_;
    QVBoxLayout* holderLayout_;
    QSpacerItem* below_;
    QWidget* content_ = nullptr;
    Transition* openness_;
    Binding<bool> switchBinding_;
    std::string switchStep_;
};

} // namespace kq
