// messagenames <header> <chosen names> <table source>...: writes a header of
// named message numbers, one per message of the table, so that code says
// message(Msg::StopDetection) instead of a bare 127. The name is made from the
// English text: its first words, each capitalised, without the %N
// placeholders and punctuation. Where a text begins with the words of an
// earlier one, or has no word at all, the name comes from the list of chosen
// names (one "<number> <name>" a line, # starts a comment); a message that
// needs one and has none stops the generator, and so does a chosen name that
// is taken, so that no name carries a bare number. Should a name change,
// every use stops the build instead of quietly meaning another message. The
// header is rewritten only when its text changes, so an edit of a text
// elsewhere in the table rebuilds nothing.
//
// Msg is an enumeration: a function that takes a Msg takes a name, never a
// bare number, and a name still reads as its number where one is stored.
//
// It reads the table's sources as text (setMessage(N, "zh", "en", ...)) and
// links nothing: it runs before the libraries are built.

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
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

// The chosen names: number -> name; a blank line or a comment is skipped.
bool readChosen(const std::string& path, std::map<int, std::string>& chosen)
{
    std::ifstream in(path);
    if (!in) {
        std::cerr << path << ": cannot read\n";
        return false;
    }
    std::string line;
    for (int row = 1; std::getline(in, line); ++row) {
        std::istringstream fields(line.substr(0, line.find('#')));
        std::string first;
        if (!(fields >> first))
            continue;
        std::string name, rest;
        bool ok = std::isdigit(static_cast<unsigned char>(first[0]))
            && first.find_first_not_of("0123456789") == std::string::npos && (fields >> name) && !(fields >> rest)
            && std::isalpha(static_cast<unsigned char>(name[0]));
        for (char c : name)
            ok = ok && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
        if (!ok || !chosen.emplace(std::stoi(first), name).second) {
            std::cerr << path << ":" << row << ": not \"<number> <name>\" of a message named once\n";
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::cerr << "usage: messagenames <header> <chosen names> <table source>...\n";
        return 2;
    }
    std::map<int, std::string> chosen;
    if (!readChosen(argv[2], chosen))
        return 1;
    std::vector<Entry> entries;
    for (int a = 3; a < argc; ++a)
        if (!readTable(argv[a], entries))
            return 1;
    if (entries.empty()) {
        std::cerr << "no message found\n";
        return 1;
    }
    // The lowest number of each made name keeps it; the others need a chosen name.
    std::map<std::string, int> owner;
    for (const Entry& e : entries) {
        const std::string made = nameOf(e.english);
        auto it = owner.find(made);
        if (!made.empty() && (it == owner.end() || e.number < it->second))
            owner[made] = e.number;
    }
    std::vector<std::string> names;
    std::set<std::string> taken;
    std::set<int> numbers;
    bool ok = true;
    for (const Entry& e : entries) {
        numbers.insert(e.number);
        const std::string made = nameOf(e.english);
        auto own = chosen.find(e.number);
        std::string name = own != chosen.end() ? own->second : made;
        if (own == chosen.end() && (made.empty() || owner[made] != e.number)) {
            std::cerr << "message " << e.number << " (\"" << e.english << "\"): "
                      << (made.empty() ? std::string("its text has no word")
                                       : "its words name message " + std::to_string(owner[made]))
                      << "; give it a name in " << argv[2] << "\n";
            ok = false;
        } else if (!taken.insert(name).second) {
            std::cerr << "message " << e.number << ": the name " << name << " is taken\n";
            ok = false;
        }
        names.push_back(name);
    }
    for (const auto& c : chosen)
        if (!numbers.count(c.first)) {
            std::cerr << argv[2] << ": no message " << c.first << " to name " << c.second << "\n";
            ok = false;
        }
    if (!ok)
        return 1;

    std::ostringstream out;
    out << "#pragma once\n"
           "// Generated by tools/messagenames from the message table (core/messages_*.cpp)\n"
           "// and tools/messagenames/chosennames.txt; edit those, not this file. Msg::X is\n"
           "// the number of the message whose English text begins with the words of X.\n"
           "// A parameter of type Msg takes these names only, never a bare number.\n\n"
           "namespace MessageNames {\n"
           "enum Msg : int {\n";
    for (size_t k = 0; k < entries.size(); ++k)
        out << "    " << names[k] << " = " << entries[k].number << ",\n";
    out << "};\n\n"
           "// The message k places after `first`, for the runs of the table that go\n"
           "// together (the stage names Prod, Mold; LeftProd, LeftMold, ...).\n"
           "constexpr Msg msgAt(Msg first, int k)\n"
           "{\n"
           "    return static_cast<Msg>(static_cast<int>(first) + k);\n"
           "}\n"
           "} // namespace MessageNames\n"
           "using MessageNames::Msg;\n"
           "using MessageNames::msgAt;\n";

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
