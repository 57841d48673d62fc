// messagenames <header> <table source>...: writes a header of named message
// numbers, one per message of the table, so that code says
// message(Msg::StopDetection) instead of a bare 127. The name is made from the
// English text: its first words, each capitalised, without the %N
// placeholders and punctuation. When names come out alike, the lowest number
// keeps the name and the others take their number as a suffix (new messages
// are added at the end, so the names in use stay); texts without a word are
// Text<number>. Should a name change, every use stops the build instead of
// quietly meaning another message. The header is rewritten only when its text
// changes, so an edit of a text elsewhere in the table rebuilds nothing.
//
// It reads the table's sources as text (setMessage(N, "zh", "en", ...)) and
// links nothing: it runs before the libraries are built.

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr size_t kMaxWords = 7;

struct Entry {
    int number;
    std::string english;
};

// Reads the C string literal at s[i] (adjacent literals joined); i ends after it.
bool readLiteral(const std::string& s, size_t& i, std::string& out)
{
    out.clear();
    bool any = false;
    for (;;) {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
            ++i;
        if (i >= s.size() || s[i] != '"')
            return any;
        any = true;
        for (++i; i < s.size() && s[i] != '"'; ++i) {
            if (s[i] != '\\') {
                out += s[i];
                continue;
            }
            ++i;
            if (i >= s.size())
                return false;
            // Only the words matter: every escape is a blank but an escaped quote or backslash.
            out += (s[i] == '"' || s[i] == '\\') ? s[i] : ' ';
        }
        if (i >= s.size())
            return false;
        ++i;
    }
}

bool readTable(const std::string& path, std::vector<Entry>& entries)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << path << ": cannot read\n";
        return false;
    }
    std::stringstream buf;
    buf << in.rdbuf();
    const std::string s = buf.str();
    const std::string call = "setMessage(";
    for (size_t at = s.find(call); at != std::string::npos; at = s.find(call, at + 1)) {
        // The helper's own definition and declarations are not calls with a number.
        size_t i = at + call.size();
        if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i])))
            continue;
        const int number = std::stoi(s.substr(i));
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
            ++i;
        std::string zh, en;
        if (s[i] != ',' || !readLiteral(s, ++i, zh) || s[i] != ',' || !readLiteral(s, ++i, en)) {
            std::cerr << path << ": message " << number << " is not setMessage(N, \"...\", \"...\", ...)\n";
            return false;
        }
        entries.push_back({number, en});
    }
    return true;
}

std::string nameOf(const std::string& english)
{
    std::vector<std::string> words;
    std::string word;
    auto flush = [&] {
        if (!word.empty() && words.size() < kMaxWords)
            words.push_back(word);
        word.clear();
    };
    for (size_t i = 0; i < english.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(english[i]);
        if (c == '%' && i + 1 < english.size() && std::isdigit(static_cast<unsigned char>(english[i + 1]))) {
            flush();
            while (i + 1 < english.size() && std::isdigit(static_cast<unsigned char>(english[i + 1])))
                ++i;
        } else if (std::isalnum(c) && c < 0x80) {
            word += static_cast<char>(c);
        } else if (c == '\'') {
            // "Don't" reads as one word.
        } else {
            flush();
        }
    }
    flush();
    std::string name;
    for (std::string w : words) {
        bool allUpper = true;
        for (char c : w)
            allUpper = allUpper && !std::islower(static_cast<unsigned char>(c));
        // Short capitals (NG, OK, IO, ROI) stay as they read; a shouted word does not.
        if (allUpper && w.size() > 3)
            for (size_t k = 1; k < w.size(); ++k)
                w[k] = static_cast<char>(std::tolower(static_cast<unsigned char>(w[k])));
        w[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(w[0])));
        name += w;
    }
    if (!name.empty() && std::isdigit(static_cast<unsigned char>(name[0])))
        name = "N" + name;
    return name;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::cerr << "usage: messagenames <header> <table source>...\n";
        return 2;
    }
    std::vector<Entry> entries;
    for (int a = 2; a < argc; ++a)
        if (!readTable(argv[a], entries))
            return 1;
    if (entries.empty()) {
        std::cerr << "no message found\n";
        return 1;
    }
    // The lowest number of each name, the one that keeps it plain.
    std::map<std::string, int> owner;
    std::vector<std::string> names;
    for (const Entry& e : entries) {
        names.push_back(nameOf(e.english));
        auto it = owner.find(names.back());
        if (it == owner.end() || e.number < it->second)
            owner[names.back()] = e.number;
    }
    std::ostringstream out;
    out << "#pragma once\n"
           "// Generated by tools/messagenames from the message table (core/messages_*.cpp);\n"
           "// edit the table, not this file. Msg::X is the number of the message whose\n"
           "// English text begins with the words of X.\n\n"
           "namespace Msg {\n";
    for (size_t k = 0; k < entries.size(); ++k) {
        std::string name = names[k];
        if (name.empty())
            name = "Text" + std::to_string(entries[k].number);
        else if (owner[name] != entries[k].number)
            name += std::to_string(entries[k].number);
        out << "constexpr int " << name << " = " << entries[k].number << ";\n";
    }
    out << "} // namespace Msg\n";

    const std::string text = out.str();
    {
        std::ifstream old(argv[1], std::ios::binary);
        std::stringstream was;
        was << old.rdbuf();
        if (old && was.str() == text)
            return 0;
    }
    const std::string tmp = std::string(argv[1]) + ".tmp";
    {
        std::ofstream file(tmp, std::ios::binary | std::ios::trunc);
        file << text;
        if (!file.flush()) {
            std::cerr << tmp << ": cannot write\n";
            return 1;
        }
    }
    if (std::rename(tmp.c_str(), argv[1]) != 0) {
        std::cerr << argv[1] << ": cannot write\n";
        return 1;
    }
    return 0;
}
