#pragma once
// LocalGameService: the platform game service (sign-in, the local player,
// friends, leaderboards, achievements) as a local layer over a folder of
// plain text files, so that the game signs a player in and keeps scores and
// achievements without an account anywhere.
//
//   <folder>/player.cfg        the local player: "authenticated 0|1",
//                              "id <identifier digits>", "alias <name>",
//                              "friends <id> <id> ..." (one key a line)
//   <folder>/boards/<board>.txt  "<id> <score>" per player, best score kept
//   <folder>/achievements.txt  one identifier a line: those unlocked
//   <folder>/service.cfg       switches for tests and scripted runs:
//                              "version 5.1", "latency <frames>",
//                              "error <call> <code>" (-1009: no network),
//                              "never_answer <call>", "sign_in_at <frame>",
//                              "sign_out_at <frame>",
//                              "switch_player_at <frame> <id> <alias>"
//
// <call> is one of authenticate, achievements, friends, scores, players,
// report_score, report_achievement. A player is identified by "G:" and the
// id text of player.cfg, which the service hands on as it stands.
//
// No folder, no player.cfg or "authenticated 0": nobody is signed in. A
// line that does not parse is skipped with one log line. A file of more
// than 1 MiB, or one that cannot be read, is ignored with one log line; a
// report leaves such a file as it is and answers error 5, as it does when
// the file cannot be written. With no folder open the calls that read or
// write the files answer error 5.
//
// Every answer is queued and delivered by deliver(), which the game calls
// once per frame on the main thread between two process-manager updates;
// nothing is answered inside the call that asks. Reports are written to the
// files at once (a temporary file renamed over the old one), so a restart
// and a test see them. A request returns a ticket; cancel(ticket) drops its
// answer, so a caller that goes away before the answer is never called.
//
//   LocalGameService service;
//   service.open("/home/p/.local/share/pinball/gameservice");
//   service.setAuthenticateHandler([](const GameServiceError& e) { ... });
//   ...each frame: service.deliver();
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace Rv::Platform {

// What an answer carries when it failed; code 0 is success.
struct GameServiceError {
  int code = 0;
  std::string message;
  bool failed() const { return code != 0; }
};

// The error of a call made with no network.
inline constexpr int kGameServiceNoNetwork = -1009;
// The error of a call made while nobody is signed in.
inline constexpr int kGameServiceNotAuthenticated = 6;
// The error of a board name that cannot be a file name.
inline constexpr int kGameServiceBadBoard = 17;

enum class GameServiceCall {
  Authenticate,
  Achievements,
  Friends,
  Scores,
  Players,
  ReportScore,
  ReportAchievement,
  Count,
};

struct GameServicePlayer {
  bool authenticated = false;
  std::string identifier;  // "G:" and the id text; empty when nobody
  std::string alias;
};

struct GameServiceScore {
  std::string player;  // identifier
  long long value = 0;
  int rank = 0;  // 1-based over the whole board (or the friends' view)
};

class LocalGameService {
 public:
  using Ticket = unsigned long long;  // 0: no request
  using AuthenticateHandler = std::function<void(const GameServiceError&)>;
  using ListAnswer = std::function<void(const GameServiceError&, const std::vector<std::string>&)>;
  using ScoresAnswer = std::function<void(const GameServiceError&, const std::vector<GameServiceScore>&)>;
  using PlayersAnswer = std::function<void(const GameServiceError&, const std::vector<GameServicePlayer>&)>;
  using ReportAnswer = std::function<void(const GameServiceError&)>;
  using LogSink = std::function<void(const std::string&)>;

  LocalGameService();
  ~LocalGameService();
  LocalGameService(const LocalGameService&) = delete;
  LocalGameService& operator=(const LocalGameService&) = delete;

  // Drops every queued answer and the authenticate handler, then reads
  // player.cfg and service.cfg of folder (empty: no folder). The frame
  // count starts again at 0.
  void open(const std::string& folder);
  // Nobody signed in, nothing queued, no folder.
  void close();
  const std::string& folder() const { return m_folder; }
  // Where the log lines go (the standard error by default).
  void setLogSink(LogSink sink) { m_log = std::move(sink); }

  // "6.0" unless service.cfg names another version.
  const std::string& systemVersion() const { return m_version; }
  const GameServicePlayer& localPlayer() const { return m_player; }
  const std::vector<std::string>& friendIdentifiers() const { return m_friends; }

  // Nobody is signed in until the first sign-in call is answered: then the
  // player of player.cfg is (unless the answer carries an error).
  //
  // The sign-in of version 6.0 and later: the handler stays installed and
  // is called (queued) now and after every change of the local player.
  void setAuthenticateHandler(AuthenticateHandler handler);
  // The sign-in of earlier versions: one call of done; an error when nobody
  // is signed in.
  Ticket authenticate(AuthenticateHandler done);

  // The local player's unlocked achievements.
  Ticket loadAchievements(ListAnswer answer);
  // The local player's friends' identifiers.
  Ticket loadFriends(ListAnswer answer);
  // Rows start to start + count - 1 (1-based ranks) of a board, best score
  // first; friendsOnly: the local player and the friends only.
  Ticket loadScores(const std::string& board, bool friendsOnly, int start, int count, ScoresAnswer answer);
  // The players of these identifiers (the local player with the alias;
  // anyone else under the identifier).
  Ticket loadPlayers(const std::vector<std::string>& identifiers, PlayersAnswer answer);
  // The local player's score on a board; the best one is kept.
  Ticket reportScore(const std::string& board, long long value, ReportAnswer answer);
  // An achievement of the local player; 100 % (or more) unlocks it.
  Ticket reportAchievement(const std::string& identifier, double percent, ReportAnswer answer);
  void cancel(Ticket ticket);

  // The next frame: scripted sign-in changes of service.cfg happen, then
  // every answer that is due is delivered, in the order asked.
  void deliver();

  // Switches, as service.cfg sets them (also for tests).
  void setLatency(int frames) { m_latency = frames < 0 ? 0 : frames; }
  void setError(GameServiceCall call, int code) { m_errors[static_cast<int>(call)] = code; }
  void setNeverAnswer(GameServiceCall call, bool never) { m_never[static_cast<int>(call)] = never; }
  void setSystemVersion(const std::string& version) { m_version = version; }
  // The local player changes now; the authenticate handler hears of it at
  // the next answers.
  void signIn(const std::string& idText, const std::string& alias);
  void signOut();

  long frame() const { return m_frame; }
  std::size_t pendingAnswers() const { return m_queue.size(); }
  // The answers delivered so far (every kind).
  long answersDelivered() const { return m_delivered; }

  // The name of a call in service.cfg.
  static const char* callName(GameServiceCall call);

 private:
  struct Answer {
    Ticket ticket = 0;
    long due = 0;
    std::function<void()> run;
  };
  struct Scripted {
    long frame = 0;
    int kind = 0;  // 0 sign in, 1 sign out, 2 switch, 3 error from then on
    std::string id;
    std::string alias;
    int call = 0;  // of an error
    int code = 0;
  };

  void readPlayer();
  void readService();
  void log(const std::string& line) const;
  // The error a call answers with now (configured, or not signed in).
  GameServiceError errorFor(GameServiceCall call, bool needsPlayer) const;
  // errorFor with a player needed, or an error when no folder is open.
  GameServiceError fileErrorFor(GameServiceCall call) const;
  Ticket queue(GameServiceCall call, std::function<void()> run);
  void notifyPlayerChanged();
  // The first authenticate answer signs in the player of player.cfg,
  // unless it carries an error.
  void firstSignIn(const GameServiceError& error);
  std::string path(const std::string& name) const { return m_folder + "/" + name; }
  bool writeFile(const std::string& name, const std::string& text) const;

  std::string m_folder;
  std::string m_version = "6.0";
  GameServicePlayer m_player;
  GameServicePlayer m_configured;
  bool m_firstSignInDone = false;
  std::string m_configAlias;
  std::string m_configId;
  std::vector<std::string> m_friends;
  AuthenticateHandler m_handler;
  std::vector<Answer> m_queue;
  std::vector<Scripted> m_script;
  int m_errors[static_cast<int>(GameServiceCall::Count)] = {};
  bool m_never[static_cast<int>(GameServiceCall::Count)] = {};
  int m_latency = 0;
  long m_frame = 0;
  long m_delivered = 0;
  Ticket m_nextTicket = 1;
  LogSink m_log;
};

}  // namespace Rv::Platform
