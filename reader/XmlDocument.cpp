/*
 * Parses bytes with libxml2 into a tree held by a shared pointer, and reads elements and text out
 * of it. parse turns each failure into a reason and hands out only documents that have a root.
 * Node pointers from root and select belong to the tree, so they are valid only while some copy of
 * the document lives.
 */
#include "reader/XmlDocument.h"

#include <libxml/parser.h>
#include <libxml/xpath.h>

#include <climits>

namespace {

// The libxml2 error of a failed parse as one line.
std::string describe(const xmlError* error)
{
    if (!error || !error->message)
        return "not well-formed XML";
    std::string message = error->message;
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    return "not well-formed XML (line " + std::to_string(error->line) + ": " + message + ")";
}

}  // namespace

std::optional<XmlDocument> XmlDocument::parse(const std::string& bytes, Mode mode, std::string& failure)
{
    // The parser takes the size as an int, so a larger one would not survive the cast below.
    if (bytes.size() > static_cast<size_t>(INT_MAX)) {
        failure = "too large";
        return std::nullopt;
    }
    xmlParserCtxt* context = xmlNewParserCtxt();
    if (!context) {
        failure = "out of memory";
        return std::nullopt;
    }
    // NONET: nothing is fetched; without NOENT and DTDLOAD, entities stay
    // references and no outside file is read.
    int options = XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR;
    if (mode == Mode::Recovering)
        options |= XML_PARSE_RECOVER;
    xmlDoc* doc = xmlCtxtReadMemory(context, bytes.data(), static_cast<int>(bytes.size()), nullptr, "UTF-8", options);
    bool wellFormed = context->wellFormed != 0;
    // The error belongs to the context, so it is copied into a string before the context is freed.
    std::string why = describe(xmlCtxtGetLastError(context));
    xmlFreeParserCtxt(context);

    // A repaired tree counts only when Recovering. Strict frees it by hand, since no XmlDocument
    // owns it yet.
    if (doc && mode == Mode::Strict && !wellFormed) {
        xmlFreeDoc(doc);
        doc = nullptr;
    }
    if (!doc) {
        failure = bytes.empty() ? "empty file" : why;
        return std::nullopt;
    }
    // From here the document owns the tree, so the early return below frees it too.
    XmlDocument document(doc);
    if (!document.root()) {
        failure = "no root element";
        return std::nullopt;
    }
    return document;
}

xmlNode* XmlDocument::root() const { return xmlDocGetRootElement(doc_.get()); }

std::vector<xmlNode*> XmlDocument::select(const char* xpath) const
{
    std::vector<xmlNode*> nodes;
    xmlXPathContext* context = xmlXPathNewContext(doc_.get());
    if (!context)
        return nodes;
    xmlXPathObject* result = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(xpath), context);
    // A faulty expression gives no result and one that yields a number or string has no node set;
    // both leave the list empty. Selected attributes and text nodes are skipped.
    if (result && result->nodesetval) {
        for (int i = 0; i < result->nodesetval->nodeNr; ++i)
            if (isElement(result->nodesetval->nodeTab[i]))
                nodes.push_back(result->nodesetval->nodeTab[i]);
    }
    // This frees the list of nodes, not the nodes, which stay in the tree.
    xmlXPathFreeObject(result);
    xmlXPathFreeContext(context);
    return nodes;
}

std::string XmlDocument::name(const xmlNode* element)
{
    return element && element->name ? reinterpret_cast<const char*>(element->name) : std::string();
}

std::string XmlDocument::textContent(const xmlNode* node)
{
    // libxml2 returns a copy that the caller must free, hence the std::string made before xmlFree.
    xmlChar* content = xmlNodeGetContent(node);
    std::string text = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return text;
}
