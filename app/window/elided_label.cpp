/*
 * Keeps the whole text in m_fullText and cuts it afresh from there on each new text or resize, so
 * a label that grows gets its lost characters back.
 */
#include "elided_label.h"

#include <browser/elided_text.h>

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
    setText(browser::elideWithToolTip(*this, m_fullText, contentsRect().width()));
}

} // namespace orvika::app
