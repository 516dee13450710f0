#pragma once

// File panels and a desktop that answer from a script and remember what they were asked.

#include <QString>
#include <QStringList>
#include <QUrl>

#include <deque>
#include <optional>

#include "app/exporting/ExportToKarabiner.h"
#include "platform/FileDialogs.h"

namespace kq::test {

class FakeFileDialogs final : public FileDialogs {
public:
    // The answers of the panels, in turn; nothing (or none left) cancels.
    std::deque<std::optional<QString>> saveAnswers;
    std::deque<std::optional<QString>> openAnswers;
    int saves = 0;
    int opens = 0;
    QString proposedName;
    QStringList saveFilters;

    std::optional<QString> openFile(QWidget*, const QString&, const QStringList&) override {
        ++opens;
        return next(openAnswers);
    }
    std::optional<QString> saveFile(QWidget*, const QString&, const QString& proposed,
                                    const QStringList& filters) override {
        ++saves;
        proposedName = proposed;
        saveFilters = filters;
        return next(saveAnswers);
    }

private:
    static std::optional<QString> next(std::deque<std::optional<QString>>& answers) {
        if (answers.empty()) return std::nullopt;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

class FakeDesktop final : public ExportDesktop {
public:
    bool takesUrls = true;
    QStringList revealed;
    QList<QUrl> opened;

    void revealFile(const QString& path) override { revealed.push_back(path); }
    bool openUrl(const QUrl& url) override {
        opened.push_back(url);
        return takesUrls;
    }
};

} // namespace kq::test
