// The information file's work done by the system's text engines and by the C
// library in the same run: a whole record written, one %20.13lg field
// written, a whole record scanned and one number field read (against strtod
// and against sscanf). At the end the ratio of each pair is printed: C
// library time / skewadj time, so 1.0 or more means the system's engine is
// at least as fast. Then the record's scan against its floors, the rounded
// divisions by ten of its three numbers timed alone and the getting of its
// characters through the source timed alone: skewadj time / floor; the
// engine getting every character by a call, and the engine as it was
// (bench/reference_scan.cpp), against the last; the calls against the loans.
// Last, the three figures the engines are held to, each with its aim. The
// engine scans the memory source's loans, as it scans a stream's.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "textio/format_output.h"
#include "textio/scan_input.h"

#include "support/memory_source.h"

// tests/support/reference_scan_input.h built in reference_scan.cpp
std::int16_t reference_scan_input(char_source source, const char* format, ...);

namespace {

struct record_values {
    double factor;
    double residue;
    double total;
    std::int16_t last[6];
    std::int16_t base[6];
};

constexpr record_values sample = {1.157407407407e-05, -0.25, 12.0, {12, 25, 1993, 8, 5, 9}, {1, 2, 1993, 0, 0, 0}};

constexpr const char* record_text =
    "  1.157407407407e-05\n    -0.2500000000000\n            12.00000\n"
    "12/25/1993, 08:05:09\n01/02/1993, 00:00:00\n";

char out_area[256];
char* out_next = out_area;

int memory_sink(int ch) {
    *out_next++ = static_cast<char>(ch);
    return ch;
}

void write_record_skewadj(benchmark::State& state) {
    for (auto _ : state) {
        out_next = out_area;
        format_output(memory_sink, "%20.13lg\n%20.13lg\n%20.7lg\n", sample.factor, sample.residue, sample.total);
        for (const std::int16_t* time : {sample.last, sample.base}) {
            format_output(memory_sink, "%02d/%02d/%4d, %02d:%02d:%02d\n", time[0], time[1], time[2], time[3],
                          time[4], time[5]);
        }
        benchmark::DoNotOptimize(out_area);
    }
}

void write_record_libc(benchmark::State& state) {
    for (auto _ : state) {
        int used = std::snprintf(out_area, sizeof out_area, "%20.13g\n%20.13g\n%20.7g\n", sample.factor,
                                 sample.residue, sample.total);
        for (const std::int16_t* time : {sample.last, sample.base}) {
            used += std::snprintf(out_area + used, sizeof out_area - used, "%02d/%02d/%4d, %02d:%02d:%02d\n", time[0],
                                  time[1], time[2], time[3], time[4], time[5]);
        }
        benchmark::DoNotOptimize(out_area);
    }
}

// Values of the kinds the factor and the total take.
const std::vector<double>& field_values() {
    static const std::vector<double> values = {1.157407407407e-05, -3.472222222222e-06, 2.5e-07,   -0.25,
                                               0.4999999999999,    12.0,               -3600.0,   98765.4321,
                                               6.172839506173e-06, 1e-09,              -0.0625,   31536000.0};
    return values;
}

void write_field_skewadj(benchmark::State& state) {
    const std::vector<double>& values = field_values();
    std::size_t index = 0;
    for (auto _ : state) {
        out_next = out_area;
        format_output(memory_sink, "%20.13lg", values[index]);
        index = index + 1 == values.size() ? 0 : index + 1;
        benchmark::DoNotOptimize(out_area);
    }
}

void write_field_libc(benchmark::State& state) {
    const std::vector<double>& values = field_values();
    std::size_t index = 0;
    for (auto _ : state) {
        std::snprintf(out_area, sizeof out_area, "%20.13g", values[index]);
        index = index + 1 == values.size() ? 0 : index + 1;
        benchmark::DoNotOptimize(out_area);
    }
}

void scan_record_skewadj(benchmark::State& state) {
    double numbers[3];
    std::int16_t times[2][6];
    const std::size_t record_size = std::strlen(record_text);
    for (auto _ : state) {
        memory_source_start(record_text, record_size);
        for (double& number : numbers) scan_lent_input(&memory_runs, "%20lf", &number);
        for (std::int16_t* time : times) {
            scan_lent_input(&memory_runs, "%2d/%2d/%4d, %2d:%2d:%2d\n", &time[0], &time[1], &time[2], &time[3],
                            &time[4], &time[5]);
        }
        benchmark::DoNotOptimize(numbers);
        benchmark::DoNotOptimize(times);
    }
}

// The same scan with every character got by a call, as a source that lends
// nothing gives them.
void scan_record_calls(benchmark::State& state) {
    double numbers[3];
    std::int16_t times[2][6];
    const std::size_t record_size = std::strlen(record_text);
    for (auto _ : state) {
        memory_source_start(record_text, record_size);
        for (double& number : numbers) scan_input(memory_source, "%20lf", &number);
        for (std::int16_t* time : times) {
            scan_input(memory_source, "%2d/%2d/%4d, %2d:%2d:%2d\n", &time[0], &time[1], &time[2], &time[3], &time[4],
                       &time[5]);
        }
        benchmark::DoNotOptimize(numbers);
        benchmark::DoNotOptimize(times);
    }
}

void scan_record_reference(benchmark::State& state) {
    double numbers[3];
    std::int16_t times[2][6];
    const std::size_t record_size = std::strlen(record_text);
    for (auto _ : state) {
        memory_source_start(record_text, record_size);
        for (double& number : numbers) reference_scan_input(memory_source, "%20lf", &number);
        for (std::int16_t* time : times) {
            reference_scan_input(memory_source, "%2d/%2d/%4d, %2d:%2d:%2d\n", &time[0], &time[1], &time[2],
                                 &time[3], &time[4], &time[5]);
        }
        benchmark::DoNotOptimize(numbers);
        benchmark::DoNotOptimize(times);
    }
}

void scan_record_libc(benchmark::State& state) {
    double numbers[3];
    int times[2][6];
    for (auto _ : state) {
        std::sscanf(record_text,
                    "%20lf%20lf%20lf %2d/%2d/%4d, %2d:%2d:%2d %2d/%2d/%4d, %2d:%2d:%2d", &numbers[0], &numbers[1],
                    &numbers[2], &times[0][0], &times[0][1], &times[0][2], &times[0][3], &times[0][4], &times[0][5],
                    &times[1][0], &times[1][1], &times[1][2], &times[1][3], &times[1][4], &times[1][5]);
        benchmark::DoNotOptimize(numbers);
        benchmark::DoNotOptimize(times);
    }
}

constexpr const char* field_text = "  1.157407407407e-05\n";

void scan_field_skewadj(benchmark::State& state) {
    double number;
    const std::size_t field_size = std::strlen(field_text);
    for (auto _ : state) {
        memory_source_start(field_text, field_size);
        scan_lent_input(&memory_runs, "%20lf", &number);
        benchmark::DoNotOptimize(number);
    }
}

void scan_field_libc(benchmark::State& state) {
    for (auto _ : state) {
        double number = std::strtod(field_text, nullptr);
        benchmark::DoNotOptimize(number);
    }
}

void scan_field_sscanf(benchmark::State& state) {
    double number;
    for (auto _ : state) {
        std::sscanf(field_text, "%20lf", &number);
        benchmark::DoNotOptimize(number);
    }
}

// The record's 107 characters got through the memory source one call at a
// time, as the engine gets them, and nothing done with them: what reading
// one character per call costs before any scanning.
void record_chars(benchmark::State& state) {
    const std::size_t record_size = std::strlen(record_text);
    char_source source = memory_source;
    for (auto _ : state) {
        memory_source_start(record_text, record_size);
        benchmark::DoNotOptimize(source);
        int sum = 0;
        for (int ch = source(0); ch != -1; ch = source(0)) sum += ch;
        benchmark::DoNotOptimize(sum);
    }
}

// The record's three numbers as the conversion has them once their digits
// are in: 1157407407407 with 17 powers of ten to take away, 2500000000000
// with 13 and 1200000 with 5. The recipe divides each that many times, each
// division rounded in turn; the chains depend on nothing else, so they run
// side by side as they would in a scan.
void division_chain_recipe(benchmark::State& state) {
    for (auto _ : state) {
        double factor = 1157407407407.0;
        double residue = 2500000000000.0;
        double total = 1200000.0;
        benchmark::DoNotOptimize(factor);
        benchmark::DoNotOptimize(residue);
        benchmark::DoNotOptimize(total);
        for (int step = 0; step < 17; ++step) factor = factor / 10.0;
        for (int step = 0; step < 13; ++step) residue = residue / 10.0;
        for (int step = 0; step < 5; ++step) total = total / 10.0;
        benchmark::DoNotOptimize(factor);
        benchmark::DoNotOptimize(residue);
        benchmark::DoNotOptimize(total);
    }
}

// The same with only the divisions that round: a division of a whole number
// that ten divides is exact, so the trailing zeros go first and leave 25
// with 2 powers of ten and 12 with none. The factor's 17 stay: its chain is
// the floor.
void division_chain_rounded(benchmark::State& state) {
    for (auto _ : state) {
        double factor = 1157407407407.0;
        double residue = 25.0;
        benchmark::DoNotOptimize(factor);
        benchmark::DoNotOptimize(residue);
        for (int step = 0; step < 17; ++step) factor = factor / 10.0;
        for (int step = 0; step < 2; ++step) residue = residue / 10.0;
        benchmark::DoNotOptimize(factor);
        benchmark::DoNotOptimize(residue);
    }
}

BENCHMARK(write_record_skewadj);
BENCHMARK(write_record_libc);
BENCHMARK(write_field_skewadj);
BENCHMARK(write_field_libc);
BENCHMARK(scan_record_skewadj);
BENCHMARK(scan_record_libc);
BENCHMARK(scan_record_calls);
BENCHMARK(scan_record_reference);
BENCHMARK(scan_field_skewadj);
BENCHMARK(scan_field_libc);
BENCHMARK(scan_field_sscanf);
BENCHMARK(division_chain_recipe);
BENCHMARK(division_chain_rounded);
BENCHMARK(record_chars);

// The console report, then one line per pair with its ratio.
class ratio_reporter : public benchmark::ConsoleReporter {
  public:
    ratio_reporter() : ConsoleReporter(OO_None) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions the median stands for the benchmark.
        for (const Run& run : runs) {
            const std::string& name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate ? run.aggregate_name == "median" : medians_.count(name) == 0) {
                nanoseconds_[name] = run.GetAdjustedRealTime();
            }
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") medians_[name] = true;
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-22s %12s %14s %18s\n", "work", "skewadj ns", "C library ns", "C library/skewadj");
        struct pair {
            const char* work;
            const char* ours;
            const char* theirs;
        };
        constexpr pair pairs[] = {
            {"write_record snprintf", "write_record_skewadj", "write_record_libc"},
            {"write_field snprintf", "write_field_skewadj", "write_field_libc"},
            {"scan_record sscanf", "scan_record_skewadj", "scan_record_libc"},
            {"scan_field strtod", "scan_field_skewadj", "scan_field_libc"},
            {"scan_field sscanf", "scan_field_skewadj", "scan_field_sscanf"},
        };
        for (const pair& row : pairs) {
            auto ours = nanoseconds_.find(row.ours);
            auto theirs = nanoseconds_.find(row.theirs);
            if (ours == nanoseconds_.end() || theirs == nanoseconds_.end()) continue;
            std::printf("%-22s %12.1f %14.1f %18.2f\n", row.work, ours->second, theirs->second,
                        theirs->second / ours->second);
        }
        std::printf("\n%-22s %12s %14s %18s\n", "work", "skewadj ns", "floor ns", "skewadj/floor");
        constexpr pair floors[] = {
            {"scan_record recipe", "scan_record_skewadj", "division_chain_recipe"},
            {"scan_record rounded", "scan_record_skewadj", "division_chain_rounded"},
            {"scan_record chars", "scan_record_skewadj", "record_chars"},
            {"calls chars", "scan_record_calls", "record_chars"},
            {"reference chars", "scan_record_reference", "record_chars"},
            {"calls lent", "scan_record_calls", "scan_record_skewadj"},
        };
        for (const pair& row : floors) {
            auto ours = nanoseconds_.find(row.ours);
            auto floor = nanoseconds_.find(row.theirs);
            if (ours == nanoseconds_.end() || floor == nanoseconds_.end()) continue;
            std::printf("%-22s %12.1f %14.1f %18.2f\n", row.work, ours->second, floor->second,
                        ours->second / floor->second);
        }
        print_goals();
    }

  private:
    // The three figures the engines are held to, each against its goal.
    void print_goals() const {
        struct goal {
            const char* figure;
            const char* numerator;
            const char* denominator;
            const char* aim;
        };
        constexpr goal goals[] = {
            {"record scan: sscanf / skewadj", "scan_record_libc", "scan_record_skewadj", ">= 1.30"},
            {"record scan: skewadj / its floor", "scan_record_skewadj", "division_chain_recipe", "<= 1.30"},
            {"record format: snprintf / skewadj", "write_record_libc", "write_record_skewadj", ">= 2.00"},
        };
        std::printf("\n%-36s %8s %8s\n", "goal", "ratio", "aim");
        for (const goal& row : goals) {
            auto top = nanoseconds_.find(row.numerator);
            auto bottom = nanoseconds_.find(row.denominator);
            if (top == nanoseconds_.end() || bottom == nanoseconds_.end()) continue;
            std::printf("%-36s %8.2f %8s\n", row.figure, top->second / bottom->second, row.aim);
        }
    }

    std::map<std::string, double> nanoseconds_;
    std::map<std::string, bool> medians_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    ratio_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
