// A dialog service for tests: answers from a queue and records every question.
#pragma once

#include "plinth/dialogs.h"
#include "plinth/propsheet.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <optional>
#include <vector>

// Installs itself through plinth::setDialogService for as long as it lives. Each call appends a
// Question to asked, then answers from the front of that kind's queue, or with a fixed default
// once the queue is empty.
class FakeDialogs final : public plinth::DialogService {
public:
    // One recorded call. Fields a call has no use for stay empty or zero, and folder and file
    // calls keep their start path in initial.
    struct Question {
        QString kind; // "message", "folder", "files", "file", "help"
        QString text;
        QString caption;
        unsigned type = 0;
        QString filter;
        QString initial;
    };

    // Keeps the service that was current before, so the destructor can put it back. Nested fakes
    // must therefore be destroyed in reverse order of creation.
    FakeDialogs() : m_previous(plinth::setDialogService(this)) {}
    ~FakeDialogs() override { plinth::setDialogService(m_previous); }

    int messageBox(QWidget *, const QString &text, const QString &caption, unsigned type) override
    {
        asked.push_back({QStringLiteral("message"), text, caption, type, {}, {}});
        // With no queued answer, a yes/no box (the low four bits of type equal MB_YESNO) gets IDNO
        // and any other box gets IDOK, so a question no test scripted declines.
        if (messageAnswers.empty())
            return (type & 0xF) == plinth::MB_YESNO ? IDNO : IDOK;
        const int a = messageAnswers.front();
        messageAnswers.pop_front();
        return a;
    }
    std::optional<QString> browseForFolder(QWidget *, const QString &title, const QString &folder) override
    {
        asked.push_back({QStringLiteral("folder"), title, {}, 0, {}, folder});
        // An empty queue means no folder was chosen. A queued nullopt gives the same result but
        // uses up its entry.
        if (folderAnswers.empty())
            return std::nullopt;
        // Unpacked by hand: copying the optional trips a false GCC 12 warning.
        const bool answered = folderAnswers.front().has_value();
        const QString folderChosen = answered ? *folderAnswers.front() : QString();
        folderAnswers.pop_front();
        if (!answered)
            return std::nullopt;
        return folderChosen;
    }
    QStringList openFiles(QWidget *, const QString &title, const QString &filter, const QString &initial,
                          bool) override
    {
        asked.push_back({QStringLiteral("files"), title, {}, 0, filter, initial});
        // With no queued list, the caller gets an empty list.
        if (fileAnswers.empty())
            return {};
        auto a = fileAnswers.front();
        fileAnswers.pop_front();
        return a;
    }
    std::optional<QString> openFile(QWidget *, const plinth::OpenFileRequest &request) override
    {
        asked.push_back({QStringLiteral("file"), request.title, {}, 0, request.filter, request.initialPath});
        // The whole request is kept as well, since Question holds only its title, filter and
        // initial path.
        fileRequests.push_back(request);
        if (openFileAnswers.empty())
            return std::nullopt;
        const bool answered = openFileAnswers.front().has_value();
        const QString chosen = answered ? *openFileAnswers.front() : QString();
        openFileAnswers.pop_front();
        if (!answered)
            return std::nullopt;
        return chosen;
    }
    // Help has nothing to answer, so the call is only recorded, with the topic in text.
    void showHelp(QWidget *, const QString &topic) override
    {
        asked.push_back({QStringLiteral("help"), topic, {}, 0, {}, {}});
    }

    // Picks the message boxes out of asked, in call order, so tests can count them apart from
    // folder, file and help calls.
    std::vector<Question> messages() const
    {
        std::vector<Question> out;
        for (const auto &q : asked)
            if (q.kind == QLatin1String("message"))
                out.push_back(q);
        return out;
    }

    // Every call in order. Tests read it and clear it directly.
    std::vector<Question> asked;
    // Answer queues, one per kind of call, used front first. Tests fill them before the code under
    // test asks.
    std::deque<int> messageAnswers;
    std::deque<std::optional<QString>> folderAnswers;
    std::deque<QStringList> fileAnswers;
    std::deque<std::optional<QString>> openFileAnswers;
    std::vector<plinth::OpenFileRequest> fileRequests;

private:
    // The service that was current at construction; the destructor restores it.
    plinth::DialogService *m_previous;
};
