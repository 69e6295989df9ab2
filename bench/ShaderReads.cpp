/*
 * Estimates how many texture reads one run of a fragment shader makes, working on its text alone.
 * Comments are stripped, then the preprocessor directives are resolved line by line, with
 * conditions evaluated against the macros defined so far. The surviving text is split into tokens,
 * and function definitions are indexed by name and argument count. Counting starts at main and
 * descends through calls, multiplying loop bodies by their trip counts and remembering each
 * finished function's total. The index holds positions in the token list, so that list must stay
 * unchanged once indexed.
 */
#include "bench/ShaderReads.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <vector>

namespace bench {
namespace {

// The cast to unsigned char matters: the cctype functions are undefined for negative values, which
// a plain char can hold for non-ASCII bytes.
bool IsIdentifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Keeps every newline, including those inside block comments, because Preprocess reads directives
// line by line and a directive must stay on a line of its own. An unterminated block comment runs
// to the end of the text.
std::string WithoutComments(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "//") == 0) {
            while (i < text.size() && text[i] != '\n') ++i;
            if (i < text.size()) out += '\n';
        } else if (text.compare(i, 2, "/*") == 0) {
            const size_t end = text.find("*/", i + 2);
            const size_t stop = end == std::string::npos ? text.size() : end + 2;
            out.append(static_cast<size_t>(std::count(text.begin() + long(i), text.begin() + long(stop), '\n')), '\n');
            // One short of the stop, since the loop's own increment supplies the last step.
            i = stop - 1;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Identifiers, numbers, and punctuation one character each but for the two-character operators
// a preprocessor expression needs.
std::vector<std::string> Tokens(const std::string& text) {
    std::vector<std::string> tokens;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (IsIdentifierChar(c)) {
            // A dot joins the token only when it began with a digit: "1.5" is one token, while
            // "uIn.z" becomes "uIn", "." and "z". TripCount glues such pieces together again.
            size_t j = i;
            while (j < text.size() && (IsIdentifierChar(text[j]) || (text[j] == '.' && !IsIdentifierStart(c)))) ++j;
            tokens.push_back(text.substr(i, j - i));
            i = j;
        } else {
            static const char* const kPairs[] = {"&&", "||", "==", "!=", "<=", ">="};
            const std::string two = text.substr(i, 2);
            const bool pair = std::find(std::begin(kPairs), std::end(kPairs), two) != std::end(kPairs);
            tokens.push_back(pair ? two : std::string(1, c));
            i += pair ? 2 : 1;
        }
    }
    return tokens;
}

using Macros = std::map<std::string, std::string>;

// A #if expression: defined, !, &&, ||, comparisons, parentheses, numbers and macros.
class Condition {
public:
    Condition(const std::string& text, const Macros& macros) : tokens_(Tokens(text)), macros_(macros) {}
    long Value() { return Or(); }

private:
    const std::string& Peek() const {
        // Past the end an empty string stands in for a token. It equals no operator, so every loop
        // above stops there without a bounds check of its own.
        static const std::string kEnd;
        return at_ < tokens_.size() ? tokens_[at_] : kEnd;
    }
    std::string Next() { return at_ < tokens_.size() ? tokens_[at_++] : std::string(); }
    long Or() {
        long value = And();
        while (Peek() == "||") {
            Next();
            // The right side is parsed before the values are combined. Writing the call inside the
            // || would skip it when the left is true, leaving its tokens unread for the caller to
            // trip over.
            const long right = And();
            value = value || right;
        }
        return value;
    }
    long And() {
        long value = Compare();
        while (Peek() == "&&") {
            Next();
            const long right = Compare();
            value = value && right;
        }
        return value;
    }
    // All six comparisons share one level and group from the left, each giving 0 or 1: "3 > 2 > 1"
    // becomes "1 > 1", which is 0.
    long Compare() {
        long value = Unary();
        for (;;) {
            const std::string op = Peek();
            if (op != "==" && op != "!=" && op != "<" && op != ">" && op != "<=" && op != ">=") return value;
            Next();
            const long right = Unary();
            value = op == "=="   ? value == right
                    : op == "!=" ? value != right
                    : op == "<"  ? value < right
                    : op == ">"  ? value > right
                    : op == "<=" ? value <= right
                                 : value >= right;
        }
    }
    long Unary() {
        if (Peek() == "!") {
            Next();
            return !Unary();
        }
        return Primary();
    }
    long Primary() {
        const std::string token = Next();
        if (token == "(") {
            const long value = Or();
            Next();  // ")"
            return value;
        }
        if (token == "defined") {
            const bool parenthesised = Peek() == "(";
            if (parenthesised) Next();
            const std::string name = Next();
            if (parenthesised) Next();
            return macros_.count(name) ? 1 : 0;
        }
        // Base 0 lets the prefix choose the radix, so "0x10" is 16 and "010" is 8; a suffix as in
        // "300u" ends the number.
        if (!token.empty() && std::isdigit(static_cast<unsigned char>(token[0])))
            return std::strtol(token.c_str(), nullptr, 0);
        const auto macro = macros_.find(token);
        // An undefined name counts as 0. The depth limit ends macros that refer to themselves,
        // such as A defined as A, which would otherwise recurse without end.
        if (macro == macros_.end() || depth_ > 8) return 0;
        // The macro's text is evaluated as an expression of its own, as if in parentheses, and its
        // value stands for the name. An empty macro gives 0 here, though "defined" gives 1 for it.
        Condition inner(macro->second, macros_);
        inner.depth_ = depth_ + 1;
        return inner.Value();
    }

    std::vector<std::string> tokens_;
    const Macros& macros_;
    size_t at_ = 0;
    int depth_ = 0;
};

// Replaces whole names only and expands the replacement again, so a macro may be built from
// others. From depth 8 on names are copied unchanged, which ends self-referring macros.
std::string ExpandMacros(const std::string& line, const Macros& macros, int depth = 0) {
    std::string out;
    for (size_t i = 0; i < line.size();) {
        // A letter straight after an identifier character is no name start: the "u" in "2u" or the
        // "x" in "0xFF" belongs to a number and must not be looked up.
        if (!IsIdentifierStart(line[i]) || (i > 0 && IsIdentifierChar(line[i - 1]))) {
            out += line[i++];
            continue;
        }
        size_t j = i;
        while (j < line.size() && IsIdentifierChar(line[j])) ++j;
        const std::string name = line.substr(i, j - i);
        const auto macro = macros.find(name);
        out += macro != macros.end() && depth < 8 ? ExpandMacros(macro->second, macros, depth + 1) : name;
        i = j;
    }
    return out;
}

// One #if group: whether its enclosing code is on, whether one of its branches was taken, and
// whether the current branch is on.
struct Group {
    bool parentOn;
    bool taken;
    bool on;
};

// Carriage returns go as well, so that lines ending in CR LF compare equal to plain ones.
std::string Trimmed(const std::string& text) {
    const size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos) return std::string();
    return text.substr(begin, text.find_last_not_of(" \t\r") + 1 - begin);
}

// Whether loop header tokens [begin, end) read "int k = A; k < B; ..." (or <=) with literal A and
// B, or a B that `bound` knows: then the trip count, else 1.
long TripCount(const std::vector<std::string>& tokens, size_t begin, size_t end, const LoopBound& bound) {
    std::vector<std::string> header(tokens.begin() + long(begin), tokens.begin() + long(end));
    const auto number = [](const std::string& t) {
        return !t.empty() && std::isdigit(static_cast<unsigned char>(t[0]));
    };
    const auto firstSemicolon = std::find(header.begin(), header.end(), ";");
    if (firstSemicolon == header.end() || firstSemicolon - header.begin() < 2) return 1;
    // For "int k = 0; k < 4;" the token before the first semicolon is the start "0", and the
    // second one after it is the operator. The two length checks keep these accesses within the
    // header.
    const std::string& start = *(firstSemicolon - 1);
    if (header.end() - firstSemicolon < 4) return 1;
    const std::string& op = *(firstSemicolon + 2);
    if (!number(start) || (op != "<" && op != "<=")) return 1;
    std::string stopText;
    // Joined without spaces, the form in which LoopBound expects its expression: "uIn", ".", "z"
    // gives "uIn.z".
    for (auto t = firstSemicolon + 3; t != header.end() && *t != ";"; ++t) stopText += *t;
    const long stop = number(stopText) ? std::strtol(stopText.c_str(), nullptr, 0) : bound ? bound(stopText) : -1;
    if (stop < 0) return 1;
    // "<=" adds one trip: from 1 with "k <= 4" gives 4 - 1 + 1 = 4. A start beyond the stop gives
    // 0, never a negative count.
    return std::max(stop - std::strtol(start.c_str(), nullptr, 0) + (op == "<="), 0L);
}

const std::set<std::string>& TextureBuiltins() {
    static const std::set<std::string> kNames = {"texture",          "textureLod",        "textureOffset",
                                                 "textureLodOffset", "texelFetch",        "texelFetchOffset",
                                                 "textureGrad",      "textureGradOffset", "textureProj",
                                                 "textureProjLod",   "textureGather",     "textureGatherOffset"};
    return kNames;
}

class ReadCounter {
public:
    // Keeps a reference to the bound, which must outlive the counter. The tokens are initialised
    // before the body runs, as FindFunctions needs them.
    ReadCounter(const std::string& text, const LoopBound& bound) : tokens_(Tokens(text)), bound_(bound) {
        FindFunctions();
    }

    int Main() {
        const auto found = functions_.find({"main", 0});
        return found == functions_.end() ? -1 : static_cast<int>(Function("main", 0));
    }

private:
    using Key = std::pair<std::string, int>;  // name, number of arguments
    struct Body {
        size_t begin;
        size_t end;
    };

    // Index of the bracket closing the one at open, counting only brackets of that kind. Without a
    // partner it returns the token count, so ranges built from it end with the text.
    size_t Matching(size_t open) const {
        const std::string& opening = tokens_[open];
        const std::string closing = opening == "(" ? ")" : opening == "{" ? "}" : "]";
        int depth = 0;
        for (size_t i = open; i < tokens_.size(); ++i) {
            if (tokens_[i] == opening) ++depth;
            if (tokens_[i] == closing && --depth == 0) return i;
        }
        return tokens_.size();
    }

    // Arguments between the parentheses at open and close.
    int Arguments(size_t open, size_t close) const {
        if (close == open + 1 || (close == open + 2 && tokens_[open + 1] == "void")) return 0;
        int count = 1;
        int depth = 0;
        for (size_t i = open + 1; i < close; ++i) {
            const std::string& t = tokens_[i];
            if (t == "(" || t == "[" || t == "{") ++depth;
            if (t == ")" || t == "]" || t == "}") --depth;
            if (t == "," && depth == 0) ++count;
        }
        return count;
    }

    // Definitions at file level: a type, a name, a parameter list and a body.
    void FindFunctions() {
        for (size_t i = 0; i + 2 < tokens_.size(); ++i) {
            const std::string& t = tokens_[i];
            // Skips struct and uniform block bodies, so that nothing inside them is taken for a
            // definition.
            if (t == "{") {
                i = Matching(i);
                continue;
            }
            if (!IsIdentifierStart(t[0]) || !IsIdentifierStart(tokens_[i + 1][0]) || tokens_[i + 2] != "(") continue;
            const size_t close = Matching(i + 2);
            // A prototype has ";" here rather than "{" and is passed over.
            if (close + 1 >= tokens_.size() || tokens_[close + 1] != "{") continue;
            const size_t end = Matching(close + 1);
            // Overloads with equally many parameters share a key, hence a list of bodies. The
            // stored range leaves out the braces.
            functions_[{tokens_[i + 1], Arguments(i + 2, close)}].push_back({close + 2, end});
            i = end;
        }
    }

    // Names with no definition here, such as vec4 or "if", cost 0. Among overloads sharing a key
    // the costliest is taken, since argument types are not compared.
    long Function(const std::string& name, int arguments) {
        const Key key{name, arguments};
        const auto found = functions_.find(key);
        if (found == functions_.end()) return 0;
        const auto known = counted_.find(key);
        if (known != counted_.end()) return known->second;
        if (!inProgress_.insert(key).second) return 0;  // recursion is not GLSL; never loop here
        long most = 0;
        for (const Body& body : found->second) most = std::max(most, Reads(body.begin, body.end));
        inProgress_.erase(key);
        counted_[key] = most;
        return most;
    }

    long Reads(size_t begin, size_t end) {
        long total = 0;
        for (size_t i = begin; i < end; ++i) {
            const std::string& t = tokens_[i];
            if (t == "for" && i + 1 < end && tokens_[i + 1] == "(") {
                const size_t close = Matching(i + 1);
                const long trips = TripCount(tokens_, i + 2, close, bound_);
                // Reads in the header count once, apart from the body: two reads in a body with 4
                // trips add 8.
                total += Reads(i + 2, close);
                size_t bodyEnd = close + 1;
                if (bodyEnd < end && tokens_[bodyEnd] == "{") {
                    bodyEnd = Matching(bodyEnd);
                } else {
                    while (bodyEnd < end && tokens_[bodyEnd] != ";") ++bodyEnd;
                }
                total += trips * Reads(close + 1, std::min(bodyEnd + 1, end));
                i = bodyEnd;
                continue;
            }
            // The scan moves on by one token after a call, so it also enters the arguments: a
            // texture call nested in another's coordinates is counted too.
            if (!IsIdentifierStart(t[0]) || i + 1 >= end || tokens_[i + 1] != "(") continue;
            if (TextureBuiltins().count(t)) {
                ++total;
            } else {
                total += Function(t, Arguments(i + 1, Matching(i + 1)));
            }
        }
        return total;
    }

    std::vector<std::string> tokens_;
    const LoopBound& bound_;
    std::map<Key, std::vector<Body>> functions_;
    std::map<Key, long> counted_;
    std::set<Key> inProgress_;
};

}  // namespace

std::string Preprocess(const std::string& text) {
    std::istringstream lines(WithoutComments(text));
    std::string line;
    std::string out;
    Macros macros;
    std::vector<Group> groups;
    const auto on = [&] { return groups.empty() || groups.back().on; };
    while (std::getline(lines, line)) {
        const std::string trimmed = Trimmed(line);
        if (trimmed.empty() || trimmed[0] != '#') {
            if (on()) out += ExpandMacros(line, macros) + "\n";
            continue;
        }
        // Trimmed again after the "#", since "#  define" is valid.
        const std::string directive = Trimmed(trimmed.substr(1));
        const size_t nameEnd = std::min(directive.find_first_of(" \t("), directive.size());
        const std::string word = directive.substr(0, nameEnd);
        const std::string rest = Trimmed(directive.substr(nameEnd));
        if (word == "if" || word == "ifdef" || word == "ifndef") {
            const bool parentOn = on();
            bool value = false;
            if (word == "if") value = Condition(rest, macros).Value() != 0;
            if (word == "ifdef") value = macros.count(rest) > 0;
            if (word == "ifndef") value = macros.count(rest) == 0;
            // Pushed even when the surrounding code is off, so that the matching #endif removes
            // this group and not an outer one.
            groups.push_back({parentOn, parentOn && value, parentOn && value});
        } else if ((word == "elif" || word == "else") && !groups.empty()) {
            Group& group = groups.back();
            const bool value = word == "else" || Condition(rest, macros).Value() != 0;
            // At most one branch is on: for "#if 0", "#elif 1", "#else" the group goes off, on,
            // off, because taken stays set after the second.
            group.on = group.parentOn && !group.taken && value;
            group.taken = group.taken || group.on;
        } else if (word == "endif" && !groups.empty()) {
            groups.pop_back();
        } else if (word == "define" && on()) {
            size_t end = 0;
            while (end < rest.size() && IsIdentifierChar(rest[end])) ++end;
            if (end < rest.size() && rest[end] == '(') continue;  // function-like: left as written
            // The value is stored unexpanded and resolved at each use, so it follows later changes
            // to the macros it names.
            macros[rest.substr(0, end)] = Trimmed(rest.substr(end));
        } else if (word == "undef" && on()) {
            macros.erase(rest);
        }
    }
    return out;
}

int TextureReadsPerPixel(const std::string& fragmentText, const LoopBound& bound) {
    return ReadCounter(Preprocess(fragmentText), bound).Main();
}

}  // namespace bench
