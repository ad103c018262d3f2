// Helpers of the Qt window tests: answering modal windows and pop-up menus
// as they open, and a stand-in for the browser.
#pragma once

#include <functional>

#include <QApplication>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <QWidget>

namespace tavrix::test {

// Calls the handler with the next modal window other than `except` as soon
// as it is open; meant for boxes that a call under test opens and waits on.
// The watch ends with the scope object, if it has not fired by then.
inline void WhenModalOpens(QObject* scope, std::function<void(QWidget*)> handler, QWidget* except = nullptr)
{
    auto* poll = new QTimer(scope);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, handler = std::move(handler), except] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == except || !modal->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        handler(modal);
    });
    poll->start();
}

// The same for a pop-up menu.
inline void WhenPopupOpens(QObject* scope, std::function<void(QWidget*)> handler)
{
    auto* poll = new QTimer(scope);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, handler = std::move(handler)] {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup || !popup->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        handler(popup);
    });
    poll->start();
}

// Takes the place of the browser: remembers every address handed to the
// desktop.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    UrlCatcher();
    ~UrlCatcher() override;

    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls.append(url); }
};

}  // namespace tavrix::test
