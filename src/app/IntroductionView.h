#pragma once

// What the detail column shows while no configuration is selected: a hint, one paragraph about
// the application picked at random, the application icon and a help link.

#include <QStringList>
#include <QWidget>

class QLabel;
class QPushButton;

namespace kq {

// The four introduction paragraphs.
const QStringList& introductionMessages();

class IntroductionView : public QWidget {
    Q_OBJECT
public:
    explicit IntroductionView(QStringList messages, QWidget* parent = nullptr);

    const QStringList& messages() const { return messages_; }
    // The paragraph shown now (empty for an empty list).
    QString currentMessage() const;
    QPushButton* helpButton() const { return help_; }

    // Picks the paragraph anew. Each showing shows a new pick: the one made while the view was
    // hidden (so the paragraph is measured once before the first showing), or one made then.
    void pickMessage();

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // A paragraph was picked while hidden and not shown yet.
    bool pickedWhileHidden_ = false;
    QStringList messages_;
    QLabel* message_ = nullptr;
    QPushButton* help_ = nullptr;
};

} // namespace kq
