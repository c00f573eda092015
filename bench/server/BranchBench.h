#pragma once
// 全部公司 of a head office over many branch databases, each across its own
// stretch of network (ServerBench's latency proxy, a route per branch).

#include <QString>

#include <vector>

namespace qelvan::bench {

struct BranchBenchOptions {
    QString folder;                 ///< servers of `scripts/postgres start DIR --branches`
    int hostPort = 54329;
    std::vector<int> counts;        ///< branches per head office, timed one after the other
    int pairs = 9;
    int firstPairs = 3;             ///< the first 全部公司 of a session: each opens every link
    int latencyMs = 20;             ///< one way
    bool faults = false;
    int faultBranches = 8;
    int faultWaitS = 20;            ///< how long a case without 取消 is given before the clerk would cancel
    bool replication = false;
    int replicationBranches = 50;
};

/// Runs what the options ask; the exit status of the program.
int runBranchBench(const BranchBenchOptions& options);

} // namespace qelvan::bench
