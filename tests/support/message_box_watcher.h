#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace orvika::testing {

// Answers every modal message box as soon as it opens, remembering what it said, so that a
// test can go through code that shows boxes from inside its own event loop. A box with a
// button captioned `answer` gets that button clicked; any other is closed with OK.
class MessageBoxWatcher final : public QObject
{
public:
    struct Box
    {
        QString caption;
        QString text;
        QMessageBox::Icon icon;
        QStringList buttons = {};
    };

    explicit MessageBoxWatcher(const QString& answer = QString())
    {
        connect(&m_poll, &QTimer::timeout, this, [this, answer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            QStringList buttons;
            QAbstractButton* answering = nullptr;
            for (QAbstractButton* button : box->buttons()) {
                buttons << button->text();
                if (!answer.isEmpty() && button->text() == answer)
                    answering = button;
            }
            boxes.append({box->windowTitle(), box->text(), box->icon(), buttons});
            if (answering)
                answering->click();
            else
                box->done(QMessageBox::Ok);
        });
        m_poll.start(5);
    }

    QStringList texts() const
    {
        QStringList all;
        for (const Box& box : boxes)
            all << box.text;
        return all;
    }

    QList<Box> boxes;

private:
    QTimer m_poll;
};

} // namespace orvika::testing
