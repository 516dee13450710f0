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

    // Picks the paragraph anew; done each time the view is shown.
    void pickMessage();

    void setVisible(bool visible) override;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Shown in a window that is not up yet: laid out once the window gives it its size.
    bool layoutWaits_ = false;
    QStringList messages_;
    QLabel* message_ = nullptr;
    QPushButton* help_ = nullptr;
};

} // namespace kq
