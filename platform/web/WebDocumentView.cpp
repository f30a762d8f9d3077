/*
 * Draws a web view's page at the page's scale and turns taps and typed text into changes to the
 * focused form field. The document and the scale are read through owner_ on each call, and the
 * focused field's index in the document decides whether the view accepts text at all. A tap goes
 * to the owner's tapAt, typed bytes are added to the field's value, and a return submits unless
 * the field is a textarea. After detach() owner_ is null, so each path tests it first.
 */
#include "platform/web/WebDocumentView.h"

#include "platform/graphics/DrawingContext.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/web/WebDocument.h"
#include "platform/web/WebView.h"

#include <glib.h>

namespace platform {

WebDocumentView::WebDocumentView(WebView* owner)
    : owner_(owner)
{
}

void WebDocumentView::initWithFrame(const Rect& frame)
{
    View::initWithFrame(frame);
    setOpaque(false);
    setReturnKeyType(ReturnKeyType::Go);
    auto tap = std::make_shared<TapGestureRecognizer>();
    tap->setCancelsTouchesInView(false);
    // The action holds the view weakly: a strong pointer would let the view's own recognizer keep
    // it alive.
    std::weak_ptr<WebDocumentView> weak = sharedAs<WebDocumentView>();
    tap->addAction([weak](GestureRecognizer& recognizer) {
        if (auto self = weak.lock())
            if (auto* t = dynamic_cast<TapGestureRecognizer*>(&recognizer))
                self->tapped(*t);
    });
    addGestureRecognizer(tap);
}

void WebDocumentView::drawRect(DrawingContext& context, const Rect&)
{
    if (!owner_ || !owner_->document_)
        return;
    // Only what the web view shows of the page.
    Rect visible = bounds().intersection(convertRectFromView(owner_->bounds(), owner_));
    if (visible.isEmpty())
        return;
    if (owner_->isOpaque()) {
        context.setFillColor(Color::whiteColor());
        context.fillRect(visible);
    }
    double scale = owner_->pageScale_;
    context.save();
    context.scaleBy(scale, scale);
    // Drawing is scaled, so the visible part is divided back into page units. At scale 2, a part
    // starting at y 300 and 600 tall becomes y 150, 300 tall.
    Rect page{visible.origin.x / scale, visible.origin.y / scale, visible.size.width / scale,
        visible.size.height / scale};
    owner_->document_->draw(context, page);
    context.restore();
}

void WebDocumentView::tapped(TapGestureRecognizer& recognizer)
{
    if (!owner_)
        return;
    auto keep = owner_->sharedAs<WebView>();
    owner_->tapAt(recognizer.locationInView(owner_));
}

bool WebDocumentView::canBecomeFirstResponder() const
{
    return owner_ && owner_->document_ && owner_->document_->focusedField() >= 0;
}

void WebDocumentView::insertText(const std::string& text)
{
    if (!canBecomeFirstResponder())
        return;
    WebDocument& document = *owner_->document_;
    int index = document.focusedField();
    WebFormField& field = document.fields()[static_cast<size_t>(index)];
    for (char c : text) {
        if (c == '\n' || c == '\r') {
            if (field.type == "textarea") {
                field.value += '\n';
                continue;
            }
            // Return in a field submits its form, as the keyboard's Go does.
            auto keep = owner_->sharedAs<WebView>();
            // Nothing after submit touches field or document, and text after the return is
            // dropped.
            owner_->submit(index);
            return;
        }
        field.value += c;
    }
    setNeedsDisplay();
}

void WebDocumentView::deleteBackward()
{
    if (!canBecomeFirstResponder())
        return;
    WebDocument& document = *owner_->document_;
    std::string& value = document.fields()[static_cast<size_t>(document.focusedField())].value;
    if (value.empty())
        return;
    const char* start = value.c_str();
    // Steps back one whole UTF-8 character, not one byte: a one-byte letter followed by a
    // three-byte character is 4 bytes long, the last character starts at 1, and the value shrinks
    // to 1 byte.
    const char* last = g_utf8_find_prev_char(start, start + value.size());
    value.resize(last ? static_cast<size_t>(last - start) : 0);
    setNeedsDisplay();
}

void WebDocumentView::keyPressed(Key key)
{
    if (key == Key::Escape)
        resignFirstResponder();
}

std::optional<Rect> WebDocumentView::textInputRect() const
{
    if (!canBecomeFirstResponder())
        return std::nullopt;
    const WebDocument& document = *owner_->document_;
    Rect frame = WebDocument::frameOf(document.fields()[static_cast<size_t>(document.focusedField())].element);
    double scale = owner_->pageScale_;
    Rect inView{frame.origin.x * scale, frame.origin.y * scale, frame.size.width * scale, frame.size.height * scale};
    return convertRectToView(inView, nullptr);
}

bool WebDocumentView::resignFirstResponder()
{
    if (!View::resignFirstResponder())
        return false;
    // The field loses its focus only once the base class has agreed. With the index at -1,
    // canBecomeFirstResponder is false and typed text is ignored.
    if (owner_ && owner_->document_ && owner_->document_->focusedField() >= 0) {
        owner_->document_->setFocusedField(-1);
        setNeedsDisplay();
    }
    return true;
}

}  // namespace platform
