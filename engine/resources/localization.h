#pragma once
// The language manager: registers the folder of the chosen language (base path + language) as a
// repository group, falling back to the default and then to the fallback language when a folder
// is missing, and holds that language's strings.xml.

#include <string>

namespace pugi {
class xml_document;
}

// "no locale": the language of the platforms that have no language folders of their own.
std::string noLocaleString();

class JCLocalization {
public:
    JCLocalization() = default;
    // Unloads the current language.
    ~JCLocalization();
    JCLocalization(const JCLocalization&) = delete;
    JCLocalization& operator=(const JCLocalization&) = delete;

    // The document of strings.xml for the language (the empty text means the default language).
    // A language other than the current one is selected first: the current one is unloaded and the
    // first of language, default and fallback whose folder exists is registered. The document is
    // the first strings.xml the repository finds by plain name (its use count raised while held);
    // null when there is none or it does not parse.
    pugi::xml_document* select(const std::string& language);
    // Gives the document back, collects, and unloads the current language's group.
    void unload();

    void setDefaultLanguage(const std::string& language) { defaultLanguage_ = language; }
    void setFallbackLanguage(const std::string& language) { fallbackLanguage_ = language; }
    // A folder under the Resources folder, ending with "/" ("data/").
    void setBasePath(const std::string& path) { basePath_ = path; }
    // The product's identifier; kept for the services that ask for it.
    void setProductId(const std::string& id) { productId_ = id; }

    const std::string& defaultLanguage() const { return defaultLanguage_; }
    const std::string& fallbackLanguage() const { return fallbackLanguage_; }
    // Empty when no language is selected.
    const std::string& currentLanguage() const { return currentLanguage_; }
    const std::string& basePath() const { return basePath_; }
    const std::string& productId() const { return productId_; }
    pugi::xml_document* document() const { return strings_; }

private:
    std::string defaultLanguage_;
    std::string fallbackLanguage_;
    std::string currentLanguage_;
    std::string basePath_;
    pugi::xml_document* strings_ = nullptr;
    std::string productId_;
};
