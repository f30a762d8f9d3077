#pragma once

#include <libxml/tree.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// A parsed XML document of an issue's content files, owning libxml2's tree.
// Parsing never reaches the network, loads no external DTD and expands no
// entities beyond the built-in ones, whatever the file asks for.
class XmlDocument {
public:
    enum class Mode {
        Recovering,  // repairs what the parser can; warnings and errors stay quiet
        Strict,      // a document that is not well-formed is a failure
    };

    // The document, or the reason there is none (not well-formed, no root
    // element) in `failure`.
    static std::optional<XmlDocument> parse(const std::string& bytes, Mode mode, std::string& failure);

    xmlNode* root() const;
    // The elements an XPath expression selects, in document order.
    std::vector<xmlNode*> select(const char* xpath) const;

    // The element's name.
    static std::string name(const xmlNode* element);
    // All character data inside the node at any depth, CDATA included, in
    // document order; comments and processing instructions add nothing.
    static std::string textContent(const xmlNode* node);
    static bool isElement(const xmlNode* node) { return node && node->type == XML_ELEMENT_NODE; }

private:
    explicit XmlDocument(xmlDoc* doc)
        : doc_(doc, xmlFreeDoc)
    {
    }
    std::shared_ptr<xmlDoc> doc_;
};
