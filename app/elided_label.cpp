/*
 * Keeps the full text apart from the shown one, so that a new text or a resize cuts afresh from
 * the whole.
 */
#include "elided_label.h"

#include <QFontMetrics>

namespace orvika::app {

ElidedLabel::ElidedLabel(QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

void ElidedLabel::setFullText(const QString& text)
{
    m_fullText = text;
    elide();
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::elide()
{
    const QString shown = fontMetrics().elidedText(m_fullText, Qt::ElideRight, contentsRect().width());
    setText(shown);
    // The tooltip is there only while something is cut off.
    setToolTip(shown == m_fullText ? QString() : m_fullText);
}

} // namespace orvika::app
