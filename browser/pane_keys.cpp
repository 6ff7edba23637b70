#include "pane_keys.h"

#include "find_box.h"
#include "zoom_keeper.h"

#include <QChildEvent>
#include <QMouseEvent>
#include <QShortcut>
#include <QWebEngineView>
#include <QWheelEvent>

#include <initializer_list>

namespace orvika::browser {

PaneKeys::PaneKeys(QWebEngineView* view, ZoomAndPermissionStore* store)
    : QObject(view)
    , m_view(view)
    , m_zoom(new ZoomKeeper(view, store))
    , m_findBox(new FindBox(view))
{
    // The keys count wherever the focus is inside the view: in the page, or in the find box.
    // A held zoom key goes on zooming, as in a browser; a held reload key reloads once.
    const auto bind = [this](std::initializer_list<QKeySequence> keys, auto action, bool repeats = false) {
        for (const QKeySequence& key : keys) {
            auto* shortcut = new QShortcut(key, m_view, action, Qt::WidgetWithChildrenShortcut);
            shortcut->setAutoRepeat(repeats);
        }
    };
    const auto pageAction = [this](QWebEnginePage::WebAction action) {
        return [this, action] { m_view->triggerPageAction(action); };
    };
    bind({Qt::Key_F5, Qt::CTRL | Qt::Key_R}, pageAction(QWebEnginePage::Reload));
    bind({Qt::ALT | Qt::Key_Left}, pageAction(QWebEnginePage::Back));
    bind({Qt::ALT | Qt::Key_Right}, pageAction(QWebEnginePage::Forward));
    bind({Qt::CTRL | Qt::Key_F}, [this] { m_findBox->open(); });
    // Plus sits on the equals key of most layouts; the keypad has its own.
    bind({Qt::CTRL | Qt::Key_Plus, Qt::CTRL | Qt::Key_Equal, Qt::CTRL | Qt::SHIFT | Qt::Key_Plus,
          Qt::CTRL | Qt::SHIFT | Qt::Key_Equal},
         [this] { m_zoom->zoomIn(); }, true);
    bind({Qt::CTRL | Qt::Key_Minus}, [this] { m_zoom->zoomOut(); }, true);
    bind({Qt::CTRL | Qt::Key_0}, [this] { m_zoom->reset(); });

    // The page's own widget comes and goes with the renderer; watch each one the view gets.
    m_view->installEventFilter(this);
    for (QObject* child : m_view->children())
        watchMouseOf(child);
}

void PaneKeys::watchMouseOf(QObject* child)
{
    if (child->isWidgetType() && child != m_findBox)
        child->installEventFilter(this);
}

bool PaneKeys::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        if (watched == m_view)
            watchMouseOf(static_cast<QChildEvent*>(event)->child());
        break;
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::BackButton) {
            m_view->triggerPageAction(QWebEnginePage::Back);
            return true;
        }
        if (mouse->button() == Qt::ForwardButton) {
            m_view->triggerPageAction(QWebEnginePage::Forward);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        const auto button = static_cast<QMouseEvent*>(event)->button();
        if (button == Qt::BackButton || button == Qt::ForwardButton)
            return true;
        break;
    }
    case QEvent::Wheel: {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        if (!wheel->modifiers().testFlag(Qt::ControlModifier))
            break;
        // Fine-grained wheels and touchpads send parts of a notch; a level per whole notch.
        m_wheelSteps += wheel->angleDelta().y();
        for (; m_wheelSteps >= QWheelEvent::DefaultDeltasPerStep; m_wheelSteps -= QWheelEvent::DefaultDeltasPerStep)
            m_zoom->zoomIn();
        for (; m_wheelSteps <= -QWheelEvent::DefaultDeltasPerStep; m_wheelSteps += QWheelEvent::DefaultDeltasPerStep)
            m_zoom->zoomOut();
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace orvika::browser
