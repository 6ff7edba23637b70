#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace orvika::testing {

// Answers every modal message box as soon as it opens, remembering what it said, so that a
// test can go through code that shows boxes from inside its own event loop.
class MessageBoxWatcher final : public QObject
{
public:
    struct Box
    {
        QString caption;
        QString text;
        QMessageBox::Icon icon;
    };

    MessageBoxWatcher()
    {
        connect(&m_poll, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            boxes.append({box->windowTitle(), box->text(), box->icon()});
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
