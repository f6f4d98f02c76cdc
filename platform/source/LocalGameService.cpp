/*
 * Plays a game service from a folder of text files holding the player, friends, boards and
 * achievements, with errors, delays and timed events set in service.cfg. open() resets the state
 * and reads the configuration. A load or report call does its work and settles its error at once,
 * then queues the answer and returns a ticket that cancel() accepts; authentication settles its
 * result only on delivery. deliver() advances the frame, runs the timed events that are due, then
 * the answers that are due. Answers run only from there, never inside the call that asked for
 * them.
 */
#include "platform/LocalGameService.h"

#include "FileBytes.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace Rv::Platform {

namespace {

// The largest file the service reads; a longer one is not read at all.
constexpr std::size_t kMaxFileBytes = 1 << 20;
// The longest alias kept from player.cfg.
constexpr std::size_t kMaxAlias = 256;
// The error of a call whose file could not be read or written, or of one
// made with no folder open.
constexpr int kFileError = 5;

// These names are the ones service.cfg uses, and they are indexed by GameServiceCall, so their
// order must follow the enum. The assertion below checks only the number of entries.
const char* const kCallNames[] = {"authenticate", "achievements",  "friends",           "scores",
                                  "players",      "report_score", "report_achievement"};
static_assert(sizeof kCallNames / sizeof kCallNames[0] == static_cast<int>(GameServiceCall::Count));

// Missing and Unreadable are kept apart because a report may create a file that is absent, but
// must not replace one whose contents it could not read.
enum class ReadResult { Whole, Missing, Unreadable };

// Reads a whole regular file of at most kMaxFileBytes. A longer file, one
// that is not a regular file or one that cannot be read is Unreadable and
// leaves out empty; Missing when there is no file at all.
ReadResult readText(const std::string& path, std::string& out) {
  out.clear();
  DynamicArray<u8> bytes;
  if (detail::readFileBytes(path.c_str(), bytes, static_cast<s64>(kMaxFileBytes))) {
    out.assign(reinterpret_cast<const char*>(bytes.items()), static_cast<std::size_t>(bytes.count()));
    return ReadResult::Whole;
  }
  // The failed read does not tell why it failed, so stat() is asked whether the file exists.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 && errno == ENOENT) return ReadResult::Missing;
  return ReadResult::Unreadable;
}

// Empty lines are kept, so that an index plus one is the line number given in the log.
// "a\r\n\nb\n" gives "a", "" and "b"; a final newline adds no further line.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

bool isSpace(char c) { return c == ' ' || c == '\t'; }

std::string trim(const std::string& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && isSpace(s[a])) ++a;
  while (b > a && isSpace(s[b - 1])) --b;
  return s.substr(a, b - a);
}

// Splits at the first run of blanks: the key and the (trimmed) rest.
void splitKey(const std::string& line, std::string& key, std::string& rest) {
  // "  alias  Ann Lee " gives the key "alias" and the rest "Ann Lee", with the blank inside the
  // name kept.
  const std::string t = trim(line);
  std::size_t i = 0;
  while (i < t.size() && !isSpace(t[i])) ++i;
  key = t.substr(0, i);
  rest = trim(t.substr(i));
}

std::vector<std::string> words(const std::string& s) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && isSpace(s[i])) ++i;
    std::size_t j = i;
    while (j < s.size() && !isSpace(s[j])) ++j;
    if (j > i) out.push_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

// The whole text must be one number within the range of T: "12x", "+5", an empty string and a
// value too large are all refused. Use out only when this returns true, since "12x" stores 12
// before it is refused.
template <class T>
bool parseNumber(const std::string& s, T& out) {
  if (s.empty()) return false;
  const char* end = s.data() + s.size();
  const auto result = std::from_chars(s.data(), end, out);
  return result.ec == std::errc() && result.ptr == end;
}

// An id as player.cfg and the boards hold it: printable, no blanks, no
// more than 40 bytes.
bool validIdText(const std::string& s) {
  if (s.empty() || s.size() > 40) return false;
  for (char c : s) {
    if (c <= ' ' || c == 127) return false;
  }
  return true;
}

// A board name that is a plain file name: letters, digits, '_', '-', '.',
// not starting with '.', at most 128 bytes.
bool validBoardName(const std::string& s) {
  if (s.empty() || s.size() > 128 || s[0] == '.') return false;
  for (char c : s) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

// Files hold the bare id and callers see it with this prefix. reportScore() cuts off the same two
// characters to get back to the file's form, so both places must change together.
std::string identifierOf(const std::string& idText) { return "G:" + idText; }

struct BoardLine {
  std::string id;
  long long score = 0;
};

}  // namespace

LocalGameService::LocalGameService() = default;
LocalGameService::~LocalGameService() = default;

// A value outside the enum gives an empty string.
const char* LocalGameService::callName(GameServiceCall call) {
  const int i = static_cast<int>(call);
  return i >= 0 && i < static_cast<int>(GameServiceCall::Count) ? kCallNames[i] : "";
}

void LocalGameService::log(const std::string& line) const {
  if (m_log) {
    m_log(line);
    return;
  }
  std::fprintf(stderr, "game service: %s\n", line.c_str());
}

// Queued answers are dropped without being run, and the authenticate handler goes too, so it has
// to be installed after open(). The ticket counter is left running: a ticket from before cannot
// match a call made after reopening.
void LocalGameService::close() {
  m_folder.clear();
  m_version = "6.0";
  m_player = GameServicePlayer();
  m_configured = GameServicePlayer();
  m_firstSignInDone = false;
  m_configAlias.clear();
  m_configId.clear();
  m_friends.clear();
  m_handler = nullptr;
  m_queue.clear();
  m_script.clear();
  for (int& e : m_errors) e = 0;
  for (bool& n : m_never) n = false;
  m_latency = 0;
  m_frame = 0;
  m_delivered = 0;
}

void LocalGameService::open(const std::string& folder) {
  // Everything is cleared first, so nothing of an earlier folder remains. An empty folder name
  // leaves the service closed.
  close();
  m_folder = folder;
  if (m_folder.empty()) return;
  readPlayer();
  readService();
}

// Fills m_configured, not m_player: the configured player is signed in only by the first
// authenticate answer, through firstSignIn().
void LocalGameService::readPlayer() {
  std::string text;
  const ReadResult read = readText(path("player.cfg"), text);
  if (read == ReadResult::Unreadable) log("player.cfg cannot be read whole and is ignored");
  if (read != ReadResult::Whole) return;
  bool authenticated = false;
  const std::vector<std::string> lines = splitLines(text);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    std::string key, rest;
    splitKey(lines[n], key, rest);
    if (key.empty() || key[0] == '#') continue;
    bool ok = true;
    if (key == "authenticated") {
      ok = rest == "0" || rest == "1";
      if (ok) authenticated = rest == "1";
    } else if (key == "id") {
      ok = validIdText(rest);
      if (ok) m_configId = rest;
    } else if (key == "alias") {
      ok = !rest.empty() && rest.size() <= kMaxAlias;
      if (ok) m_configAlias = rest;
    } else if (key == "friends") {
      std::vector<std::string> ids = words(rest);
      // One bad id rejects the whole line and leaves the list as it was. A later good line
      // replaces the list of an earlier one.
      for (const std::string& id : ids) ok = ok && validIdText(id);
      if (ok) {
        m_friends.clear();
        for (const std::string& id : ids) m_friends.push_back(identifierOf(id));
      }
    } else {
      ok = false;
    }
    if (!ok) log("player.cfg line " + std::to_string(n + 1) + " is not understood and is skipped");
  }
  // Decided after the loop, so the order of lines in the file does not matter. The id and alias
  // are kept even when authenticated is 0, because a sign_in_at event uses them.
  if (authenticated && !m_configId.empty()) {
    m_configured.authenticated = true;
    m_configured.identifier = identifierOf(m_configId);
    m_configured.alias = m_configAlias;
  } else if (authenticated) {
    log("player.cfg names no id: nobody is signed in");
  }
}

// Settings apply to the state that close() has just reset. A line that fails any of its checks is
// logged and changes nothing.
void LocalGameService::readService() {
  std::string text;
  const ReadResult read = readText(path("service.cfg"), text);
  if (read == ReadResult::Unreadable) log("service.cfg cannot be read whole and is ignored");
  if (read != ReadResult::Whole) return;
  const std::vector<std::string> lines = splitLines(text);
  auto callOf = [](const std::string& name, int& out) {
    for (int i = 0; i < static_cast<int>(GameServiceCall::Count); ++i) {
      if (name == kCallNames[i]) {
        out = i;
        return true;
      }
    }
    return false;
  };
  for (std::size_t n = 0; n < lines.size(); ++n) {
    std::string key, rest;
    splitKey(lines[n], key, rest);
    if (key.empty() || key[0] == '#') continue;
    const std::vector<std::string> w = words(rest);
    bool ok = false;
    int call = 0;
    long frame = 0;
    if (key == "version") {
      float v = 0;
      ok = w.size() == 1 && parseNumber(w[0], v);
      // The number is parsed only as a check; the version is kept as it was written.
      if (ok) m_version = w[0];
    } else if (key == "latency") {
      int frames = 0;
      ok = w.size() == 1 && parseNumber(w[0], frames) && frames >= 0;
      if (ok) m_latency = frames;
    } else if (key == "error") {
      int code = 0;
      ok = w.size() == 2 && callOf(w[0], call) && parseNumber(w[1], code);
      if (ok) m_errors[call] = code;
    } else if (key == "error_from") {
      int code = 0;
      ok = w.size() == 3 && parseNumber(w[0], frame) && frame >= 0 && callOf(w[1], call) && parseNumber(w[2], code);
      // Kind 3 sets the error code of a call from that frame on. The other kinds are 0 for signing
      // in, 1 for signing out and 2 for switching player; deliver() tells them apart by these
      // numbers.
      if (ok) m_script.push_back({frame, 3, {}, {}, call, code});
    } else if (key == "never_answer") {
      ok = w.size() == 1 && callOf(w[0], call);
      if (ok) m_never[call] = true;
    } else if (key == "sign_in_at" || key == "sign_out_at") {
      ok = w.size() == 1 && parseNumber(w[0], frame) && frame >= 0;
      if (ok) m_script.push_back({frame, key == "sign_in_at" ? 0 : 1, {}, {}});
    } else if (key == "switch_player_at") {
      ok = w.size() >= 2 && parseNumber(w[0], frame) && frame >= 0 && validIdText(w[1]);
      if (ok) {
        // The alias is what follows the id.
        std::string tail = trim(rest.substr(w[0].size()));
        std::string alias = trim(tail.substr(w[1].size()));
        if (alias.size() > kMaxAlias) alias.resize(kMaxAlias);
        m_script.push_back({frame, 2, w[1], alias});
      }
    }
    if (!ok) log("service.cfg line " + std::to_string(n + 1) + " is not understood and is skipped");
  }
  // deliver() looks only at the front, so the events must be in frame order. The stable sort keeps
  // events of the same frame in the order of the file.
  std::stable_sort(m_script.begin(), m_script.end(),
                   [](const Scripted& a, const Scripted& b) { return a.frame < b.frame; });
}

// A configured error comes before the check for a signed-in player, so it is reported even when
// nobody is signed in. Code 0 means that no error is set.
GameServiceError LocalGameService::errorFor(GameServiceCall call, bool needsPlayer) const {
  const int code = m_errors[static_cast<int>(call)];
  if (code == kGameServiceNoNetwork) return {code, "the network is not reachable"};
  if (code != 0) return {code, std::string("the service refused the call ") + callName(call)};
  if (needsPlayer && !m_player.authenticated) return {kGameServiceNotAuthenticated, "nobody is signed in"};
  return {};
}

// For calls that need the folder: the missing folder is reported only when no other error applies.
GameServiceError LocalGameService::fileErrorFor(GameServiceCall call) const {
  GameServiceError error = errorFor(call, true);
  if (!error.failed() && m_folder.empty()) error = {kFileError, "no service folder is open"};
  return error;
}

LocalGameService::Ticket LocalGameService::queue(GameServiceCall call, std::function<void()> run) {
  const Ticket ticket = m_nextTicket++;
  // A call that is never answered is kept nowhere.
  if (m_never[static_cast<int>(call)]) return ticket;
  // With latency 0, a call made in frame 10 is due in frame 11; with latency 2, in frame 13. The
  // added 1 keeps an answer out of the frame that asked for it.
  m_queue.push_back({ticket, m_frame + 1 + m_latency, std::move(run)});
  return ticket;
}

// Ticket 0 stands for no call. A ticket already delivered, or one of a call that is never
// answered, is not in the queue and changes nothing.
void LocalGameService::cancel(Ticket ticket) {
  if (ticket == 0) return;
  m_queue.erase(std::remove_if(m_queue.begin(), m_queue.end(), [&](const Answer& a) { return a.ticket == ticket; }),
                m_queue.end());
}

void LocalGameService::firstSignIn(const GameServiceError& error) {
  if (m_firstSignInDone) return;
  // The flag is set even when the answer failed, so the configured player gets this one chance.
  // signIn() and signOut() set it as well, which keeps a later authenticate answer from
  // overwriting their result.
  m_firstSignInDone = true;
  if (!error.failed()) m_player = m_configured;
}

void LocalGameService::notifyPlayerChanged() {
  if (!m_handler) return;
  // The answer calls the handler installed when it is delivered; the error
  // is the one of that moment.
  queue(GameServiceCall::Authenticate, [this] {
    const GameServiceError error = errorFor(GameServiceCall::Authenticate, false);
    firstSignIn(error);
    // The handler is called through a copy, so it may install another handler while it runs.
    if (AuthenticateHandler h = m_handler) h(error);
  });
}

// Installing a handler also queues a first call to it, as a change of player does. An empty
// handler queues nothing.
void LocalGameService::setAuthenticateHandler(AuthenticateHandler handler) {
  m_handler = std::move(handler);
  notifyPlayerChanged();
}

LocalGameService::Ticket LocalGameService::authenticate(AuthenticateHandler done) {
  return queue(GameServiceCall::Authenticate, [this, done = std::move(done)] {
    // The error is worked out on delivery, so sign-ins and error codes that come between the call
    // and its answer count. An answer without error means that a player is signed in.
    GameServiceError error = errorFor(GameServiceCall::Authenticate, false);
    firstSignIn(error);
    if (!error.failed() && !m_player.authenticated) error = {kGameServiceNotAuthenticated, "nobody is signed in"};
    if (done) done(error);
  });
}

void LocalGameService::signIn(const std::string& idText, const std::string& alias) {
  // A refused id leaves the present player as it is and notifies nobody.
  if (!validIdText(idText)) {
    log("a player without a usable id cannot sign in");
    return;
  }
  m_firstSignInDone = true;
  m_player.authenticated = true;
  m_player.identifier = identifierOf(idText);
  m_player.alias = alias.size() > kMaxAlias ? alias.substr(0, kMaxAlias) : alias;
  notifyPlayerChanged();
}

void LocalGameService::signOut() {
  m_firstSignInDone = true;
  m_player = GameServicePlayer();
  notifyPlayerChanged();
}

// Both the error and the list are fixed now, so a sign-out before delivery does not change the
// answer. A missing or unreadable file gives an empty list without an error.
LocalGameService::Ticket LocalGameService::loadAchievements(ListAnswer answer) {
  GameServiceError error = fileErrorFor(GameServiceCall::Achievements);
  std::vector<std::string> unlocked;
  if (!error.failed()) {
    std::string text;
    const ReadResult read = readText(path("achievements.txt"), text);
    if (read == ReadResult::Unreadable) log("achievements.txt cannot be read whole and is ignored");
    if (read == ReadResult::Whole) {
      for (const std::string& line : splitLines(text)) {
        const std::string id = trim(line);
        if (!id.empty()) unlocked.push_back(id);
      }
    }
  }
  return queue(GameServiceCall::Achievements, [answer = std::move(answer), error, unlocked] {
    if (answer) answer(error, unlocked);
  });
}

// The list comes from player.cfg, already in memory, so no open folder is required here.
LocalGameService::Ticket LocalGameService::loadFriends(ListAnswer answer) {
  const GameServiceError error = errorFor(GameServiceCall::Friends, true);
  std::vector<std::string> ids;
  if (!error.failed()) ids = m_friends;
  return queue(GameServiceCall::Friends, [answer = std::move(answer), error, ids] {
    if (answer) answer(error, ids);
  });
}

LocalGameService::Ticket LocalGameService::loadScores(const std::string& board, bool friendsOnly, int start,
                                                      int count, ScoresAnswer answer) {
  GameServiceError error = fileErrorFor(GameServiceCall::Scores);
  if (!error.failed() && !validBoardName(board)) error = {kGameServiceBadBoard, "no such board"};
  std::vector<GameServiceScore> rows;
  if (!error.failed()) {
    std::vector<BoardLine> lines;
    std::string text;
    const ReadResult read = readText(path("boards/" + board + ".txt"), text);
    if (read == ReadResult::Unreadable) log("board " + board + " cannot be read whole and is ignored");
    if (read == ReadResult::Whole) {
      const std::vector<std::string> raw = splitLines(text);
      for (std::size_t n = 0; n < raw.size(); ++n) {
        const std::vector<std::string> w = words(raw[n]);
        if (w.empty()) continue;
        BoardLine line;
        // A line must hold exactly an id and a score. Others are logged and take no part in the
        // ranking.
        if (w.size() != 2 || !validIdText(w[0]) || !parseNumber(w[1], line.score)) {
          log("board " + board + " line " + std::to_string(n + 1) + " is not understood and is skipped");
          continue;
        }
        line.id = w[0];
        lines.push_back(std::move(line));
      }
    }
    // Highest score first; equal scores keep the order of the file and still get ranks of their
    // own.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const BoardLine& a, const BoardLine& b) { return a.score > b.score; });
    std::unordered_set<std::string> friends;
    if (friendsOnly) friends.insert(m_friends.begin(), m_friends.end());
    int rank = 0;
    // Ranks count from 1 and both ends are included: start 3 and count 5 give 3 to 7, while count
    // 0 gives an empty range. The sum is made in long long, as it could overflow an int.
    const long long first = start < 1 ? 1 : start;
    const long long last = count < 1 ? first - 1 : first + count - 1;
    for (const BoardLine& line : lines) {
      const std::string identifier = identifierOf(line.id);
      // The player's own row stays in a friends list. Rows are skipped before the rank is counted,
      // so ranks run among friends only.
      if (friendsOnly && identifier != m_player.identifier && friends.count(identifier) == 0) continue;
      ++rank;
      if (rank < first || rank > last) continue;
      rows.push_back({identifier, line.score, rank});
    }
  }
  return queue(GameServiceCall::Scores, [answer = std::move(answer), error, rows] {
    if (answer) answer(error, rows);
  });
}

// Answers one entry per identifier asked for, in the same order and with duplicates kept.
LocalGameService::Ticket LocalGameService::loadPlayers(const std::vector<std::string>& identifiers,
                                                       PlayersAnswer answer) {
  const GameServiceError error = errorFor(GameServiceCall::Players, true);
  std::vector<GameServicePlayer> players;
  if (!error.failed()) {
    for (const std::string& id : identifiers) {
      GameServicePlayer p;
      p.identifier = id;
      p.authenticated = id == m_player.identifier;
      // Only the signed-in player's alias is known; any other identifier serves as its own alias.
      p.alias = p.authenticated ? m_player.alias : id;
      players.push_back(std::move(p));
    }
  }
  return queue(GameServiceCall::Players, [answer = std::move(answer), error, players] {
    if (answer) answer(error, players);
  });
}

// Writes beside the target and renames over it, so a reader finds either the old contents or the
// new ones, not a half-written file. On failure the target stays as it was and the temporary file
// is removed.
bool LocalGameService::writeFile(const std::string& name, const std::string& text) const {
  const std::string target = path(name);
  const std::string temporary = target + ".tmp";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  std::size_t done = 0;
  bool ok = true;
  while (ok && done < text.size()) {
    // write() may take only part of the text, so the loop goes on from what was written. A result
    // of 0 counts as a failure, or the loop might not end.
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) ok = false;
    else done += static_cast<std::size_t>(n);
  }
  // The data is flushed before the rename puts it under the real name. The calls stand left of the
  // && so that the file is closed even after an earlier failure.
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = std::rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) ::unlink(temporary.c_str());
  return ok;
}

// Rewrites the whole board with the player's best score. A board that does not exist yet reads as
// empty text and is created with one line.
LocalGameService::Ticket LocalGameService::reportScore(const std::string& board, long long value,
                                                       ReportAnswer answer) {
  GameServiceError error = fileErrorFor(GameServiceCall::ReportScore);
  if (!error.failed() && !validBoardName(board)) error = {kGameServiceBadBoard, "no such board"};
  std::string text;
  // A board that is there but cannot be read whole is left as it is.
  if (!error.failed() && readText(path("boards/" + board + ".txt"), text) == ReadResult::Unreadable) {
    error = {kFileError, "the board could not be read"};
  }
  if (!error.failed()) {
    // No error here means that a player is signed in, and signed-in identifiers are made by
    // identifierOf(), so two characters are there to remove.
    const std::string idText = m_player.identifier.substr(2);
    std::string out;
    bool found = false;
    for (const std::string& raw : splitLines(text)) {
      const std::vector<std::string> w = words(raw);
      long long score = 0;
      if (w.size() == 2 && w[0] == idText && parseNumber(w[1], score)) {
        found = true;
        // A lower score does not replace a better one: with 50 on the board, reporting 40 keeps 50
        // and reporting 70 writes 70.
        out += idText + " " + std::to_string(std::max(score, value)) + "\n";
      } else if (!w.empty()) {
        // Lines of other players, and those not understood, are copied as they stand; blank ones
        // are dropped.
        out += raw + "\n";
      }
    }
    if (!found) out += idText + " " + std::to_string(value) + "\n";
    ::mkdir(path("boards").c_str(), 0700);
    if (!writeFile("boards/" + board + ".txt", out)) error = {kFileError, "the board could not be written"};
  }
  return queue(GameServiceCall::ReportScore, [answer = std::move(answer), error] {
    if (answer) answer(error);
  });
}

LocalGameService::Ticket LocalGameService::reportAchievement(const std::string& identifier, double percent,
                                                             ReportAnswer answer) {
  // The folder is not checked here because a report below 100 percent needs none: it is answered
  // without error and stores nothing.
  GameServiceError error = errorFor(GameServiceCall::ReportAchievement, true);
  // The file holds one id per line and trims it when reading, so an id containing blanks or line
  // breaks could not be read back.
  if (!error.failed() && (identifier.empty() || identifier.size() > 128 ||
                          identifier.find_first_of(" \t\r\n") != std::string::npos)) {
    error = {kGameServiceBadBoard, "no such achievement"};
  }
  // Only a completed achievement reaches the file.
  if (!error.failed() && percent >= 100.0 && m_folder.empty()) error = {kFileError, "no service folder is open"};
  std::string text;
  // An achievements file that is there but cannot be read whole is left as it is.
  if (!error.failed() && percent >= 100.0 && readText(path("achievements.txt"), text) == ReadResult::Unreadable) {
    error = {kFileError, "the achievements could not be read"};
  }
  if (!error.failed() && percent >= 100.0) {
    bool known = false;
    std::string out;
    for (const std::string& line : splitLines(text)) {
      const std::string id = trim(line);
      if (id.empty()) continue;
      known = known || id == identifier;
      out += id + "\n";
    }
    // An achievement already in the file is answered as a success without writing again.
    if (!known) {
      out += identifier + "\n";
      if (!writeFile("achievements.txt", out)) error = {kFileError, "the achievements could not be written"};
    }
  }
  return queue(GameServiceCall::ReportAchievement, [answer = std::move(answer), error] {
    if (answer) answer(error);
  });
}

void LocalGameService::deliver() {
  ++m_frame;
  // Events run before answers, so a sign-in or error code of this frame already holds for the
  // authenticate answers delivered in it.
  while (!m_script.empty() && m_script.front().frame <= m_frame) {
    const Scripted s = m_script.front();
    m_script.erase(m_script.begin());
    if (s.kind == 0) {
      if (m_configId.empty()) log("sign_in_at: player.cfg names no id");
      else signIn(m_configId, m_configAlias);
    } else if (s.kind == 1) {
      signOut();
    } else if (s.kind == 3) {
      // Affects load and report calls made from now on; those already queued carry the error
      // settled when they were made.
      m_errors[s.call] = s.code;
    } else {
      signIn(s.id, s.alias);
    }
  }
  // One answer at a time, so that an answer may cancel a later one; those
  // queued by an answer are due in a later frame.
  for (;;) {
    auto it = std::find_if(m_queue.begin(), m_queue.end(), [&](const Answer& a) { return a.due <= m_frame; });
    if (it == m_queue.end()) break;
    // The answer is moved out and erased before it runs, because running it may queue or cancel
    // calls and so make the iterator invalid. The search then starts afresh from the front.
    std::function<void()> run = std::move(it->run);
    m_queue.erase(it);
    ++m_delivered;
    run();
  }
}

}  // namespace Rv::Platform
