#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The face's benchmarks want JUCE's message manager and initialisers alive.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
