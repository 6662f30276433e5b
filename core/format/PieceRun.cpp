#include "core/format/PieceRun.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <utility>

#include "core/base/Errors.h"
#include "core/format/PieceWorkers.h"

namespace tessor {
namespace {

// Two a thread keep every thread busy while the oldest piece is handed back; the cap keeps a
// many-core machine's pieces in flight within a few tens of MiB.
constexpr std::size_t kPiecesPerThread = 2;

}  // namespace

std::size_t PiecesInFlight(unsigned workers) noexcept {
  return std::min<std::size_t>(kPiecesPerThread * (std::size_t{workers} + 1), kMostPiecesInFlight);
}

struct PieceRun::Signal {
  std::mutex mutex;
  std::condition_variable done;
};

struct PieceRun::Job {
  enum : int { kWaiting, kInHand, kDone };

  SourcePiece piece;
  std::shared_ptr<const std::vector<std::uint8_t>> owned;
  std::atomic<int> state{kWaiting};
  std::vector<std::uint8_t> deflated;
  std::uint32_t adler = 0;
  std::exception_ptr failure;

  // Whether this thread is the one to deflate it.
  bool Claim() noexcept {
    int waiting = kWaiting;
    return state.compare_exchange_strong(waiting, kInHand);
  }

  void Run(PieceWorkspace& workspace, int level, PieceDeflaterMaker make) noexcept {
    try {
      workspace.DeflaterFor(make, level).Deflate(piece, deflated);
      adler = static_cast<std::uint32_t>(
          adler32(adler32(0, nullptr, 0), piece.input, static_cast<uInt>(piece.size)));
    } catch (const std::bad_alloc&) {
      failure = std::make_exception_ptr(EOutOfMemory(kOutOfMemoryMessage));
    } catch (...) {
      failure = std::current_exception();
    }
  }
};

PieceRun::PieceRun(PieceWorkers* workers, PieceWorkspace& own, PieceDeflaterMaker make, int level)
    : m_workers(workers),
      m_own(own),
      m_make(make),
      m_level(level),
      m_inFlightLimit(PiecesInFlight(workers != nullptr ? workers->Threads() : 0)),
      m_signal(std::make_shared<Signal>()) {}

PieceRun::~PieceRun() {
  Abandon();
}

void PieceRun::Add(const SourcePiece& piece, std::shared_ptr<const std::vector<std::uint8_t>> owned,
                   const Deliver& deliver) {
  auto job = std::make_shared<Job>();
  job->piece = piece;
  job->owned = std::move(owned);
  m_inFlight.push_back(job);
  if (m_workers != nullptr && m_workers->Threads() > 0) {
    const PieceDeflaterMaker make = m_make;
    const int level = m_level;
    std::shared_ptr<Signal> signal = m_signal;
    m_workers->Hand([job, signal, make, level](PieceWorkspace& workspace) {
      if (!job->Claim()) {
        return;  // done by the thread that handed it in, or abandoned
      }
      job->Run(workspace, level, make);
      {
        const std::lock_guard lock(signal->mutex);
        job->state = Job::kDone;
      }
      signal->done.notify_all();
    });
  }
  HandBackFinished(deliver);
  while (m_inFlight.size() >= m_inFlightLimit) {
    HandBackOldest(deliver);
  }
}

void PieceRun::Drain(const Deliver& deliver, const std::function<void()>& betweenPieces) {
  while (!m_inFlight.empty()) {
    if (betweenPieces) {
      betweenPieces();
    }
    HandBackOldest(deliver);
  }
}

void PieceRun::RunHere(Job& job) noexcept {
  job.Run(m_own, m_level, m_make);
  const std::lock_guard lock(m_signal->mutex);
  job.state = Job::kDone;
}

void PieceRun::HandBackFinished(const Deliver& deliver) {
  while (!m_inFlight.empty() && m_inFlight.front()->state == Job::kDone) {
    HandBackOldest(deliver);
  }
}

void PieceRun::HandBackOldest(const Deliver& deliver) {
  const std::shared_ptr<Job> oldest = m_inFlight.front();
  if (oldest->Claim()) {
    RunHere(*oldest);
  }
  // While a worker has the oldest in hand, this thread deflates a piece no worker took up yet:
  // one only, so that whoever waits for a stop between pieces waits no longer than for two.
  for (const std::shared_ptr<Job>& later : m_inFlight) {
    if (oldest->state == Job::kDone) {
      break;
    }
    if (later->Claim()) {
      RunHere(*later);
      break;
    }
  }
  {
    std::unique_lock lock(m_signal->mutex);
    m_signal->done.wait(lock, [&] { return oldest->state == Job::kDone; });
  }
  m_inFlight.pop_front();
  if (oldest->failure) {
    Abandon();
    std::rethrow_exception(oldest->failure);
  }
  deliver(oldest->deflated, oldest->adler, oldest->piece.size);
}

void PieceRun::Abandon() noexcept {
  for (const std::shared_ptr<Job>& job : m_inFlight) {
    if (job->Claim()) {
      continue;  // no thread will start it now
    }
    std::unique_lock lock(m_signal->mutex);
    m_signal->done.wait(lock, [&] { return job->state == Job::kDone; });
  }
  m_inFlight.clear();
}

}  // namespace tessor
