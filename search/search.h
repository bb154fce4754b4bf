// The search: every clock of a range flown with every planet count asked
// for, on all processors, and the best runs printed as a ranked table.
#pragma once

#include "script/keyscript.h"
#include "search/candidate.h"

#include <string>
#include <vector>

struct searchjob {
    long long from = 0, to = 0; // the clocks, both included
    long long shard = 1;        // this part (1 to shards) of them
    long long shards = 1;
    std::vector<int> planets; // each flown for every clock, in this order
    std::string keys;         // how the table's commands give the script: its text,
    bool keysfile = false;    // or (keysfile) the file holding it
    keyscript script;         // what every run flies
    long long top = 20;       // the rows kept
    long long jobs = 0;       // runs flown at once; 0: one a processor
};

struct searchrow {
    long long clock;
    int planets;
    candidatescore score;
};

// a ranks above b: the higher score, then the earlier clock, then the fewer
// planets; no two runs tie.
bool ranksabove(const searchrow &a, const searchrow &b);

// The clocks of part shard of shards of from..to, as first and last: equal
// parts in order, the first ones a clock longer where they do not divide
// evenly; first > last for a part with none.
void shardclocks(long long from, long long to, long long shard, long long shards, long long &first,
                 long long &last);

// The planet counts of the operands: N or FROM-TO, 1 to 20; 5 when none.
bool readplanetcounts(const std::vector<std::string> &args, std::vector<int> &planets,
                      std::string &error);

// A row of the table: score, clock, planets, longest, lit, flights, and
// the command that flies it again, with --keys keys or --keys-file keys.
// The fields are apart by spaces, so that the tables of parts sort into
// one: sort -k1,1nr -k2,2n -k3,3n.
std::string searchline(const searchrow &row, const std::string &keys, bool keysfile = false);

// The processors this process may run on.
long long processors();

// Flies the job, printing progress on stderr when it is a terminal, and
// the table on stdout. The exit status: 0; 1 when the table cannot be
// written; 128 + the signal when SIGINT, SIGTERM or SIGHUP came, the best
// rows so far printed.
int runsearch(const searchjob &job);
