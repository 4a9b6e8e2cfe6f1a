# Shell helpers the benchmark scripts share; source it from the repository's root.

# The program keeps journals of its passes and remembered folders in the user's home;
# a benchmark's passes write theirs into a folder of their own, and a run cut short
# leaves no unfinished pass for the next start of the program to ask about.
bench_home=$PWD/bench/out/home
rm -rf "$bench_home"
mkdir -p "$bench_home"
export XDG_STATE_HOME=$bench_home/state XDG_CONFIG_HOME=$bench_home/config

# The median of the numbers on standard input, one or more per line.
median() { tr ' ' '\n' | grep . | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Makes bench/out/names-ROWS once with the name engine benchmark's generator and
# keeps it: make_name_tree <name_engine_bench executable> <rows>
make_name_tree() {
    local tree=bench/out/names-$2
    if [ ! -e "$tree.done" ]; then
        echo "making $tree ..."
        rm -rf "$tree"
        "$1" --make_tree="$tree" --rows="$2"
        touch "$tree.done"
    fi
}

# Builds the walk driver venloc_walk from an earlier commit, once, under
# bench/out/earlier-<commit>, and prints its path: earlier_walk <commit>
earlier_walk() {
    local earlier
    earlier=bench/out/earlier-$(git rev-parse --short "$1")
    if [ ! -x "$earlier/build/bench/venloc_walk" ]; then
        rm -rf "$earlier"
        mkdir -p "$earlier"
        git archive "$1" | tar -x -C "$earlier"
        cmake -S "$earlier" -B "$earlier/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFYLORA_BUILD_UI=OFF \
            -DFYLORA_BUILD_TESTS=OFF >/dev/null
        cmake --build "$earlier/build" --target venloc_walk >/dev/null
    fi
    echo "$earlier/build/bench/venloc_walk"
}

# Makes a tree of 40 folders holding 49 subfolders each, 2,000 folders, each with 50
# .jpg and 50 .txt files, 200,000 files in all, once, and keeps it. The names are
# made of the words given (bytes as they go to disk):
#   make_walk_tree <tree> <folder> <subfolder> <jpg 00-24> <jpg 25-49> <txt>
# gives <folder>00/<subfolder>00/<jpg 00-24>00.jpg and so on.
make_walk_tree() {
    local tree=$1 group sub
    if [ ! -e "$tree.done" ]; then
        echo "making $tree ..."
        rm -rf "$tree"
        for group in $(seq -w 0 39); do
            for sub in "" $(seq -w 0 48); do
                local folder=$tree/$2$group${sub:+/$3$sub}
                mkdir -p "$folder"
                (cd "$folder" && touch "$4"{00..24}.jpg "$5"{25..49}.jpg "$6"{00..49}.txt)
            done
        done
        touch "$tree.done"
    fi
}

# Runs every command of the associative array commands once to warm the caches and
# then for the given number of rounds, and keeps each one's wall times in microseconds
# in samples[name], in the order of the rounds. Each round starts one command further
# along the array order, so that no command always runs first or always after the
# same other one. Each command runs behind the words of the array pin (taskset, say)
# and after the function named by before_each, when that is set (walk_cores.sh drops
# the caches there). Output goes to /dev/null; set -f, left on, keeps the shell from
# expanding a pattern such as *.jpg.
pin=()
before_each=
time_rounds() {
    local rounds=$1 name round start i count=${#order[@]}
    declare -gA samples=()
    set -f
    for name in "${order[@]}"; do "${pin[@]}" ${commands[$name]} >/dev/null; done
    for ((round = 0; round < rounds; round++)); do
        for ((i = 0; i < count; i++)); do
            name=${order[(round + i) % count]}
            [ -n "$before_each" ] && "$before_each"
            start=$(date +%s%N)
            "${pin[@]}" ${commands[$name]} >/dev/null
            samples[$name]+="$(( ($(date +%s%N) - start) / 1000 )) "
        done
    done
}

# The ratios of one command's times to another's taken in the same round, which a
# slow spell of a shared machine moves far less than it moves either time, as their
# median and range: round_ratios <name> <reference name> prints "0.42x (0.39 to 0.47)".
round_ratios() {
    paste -d ' ' <(tr ' ' '\n' <<<"${samples[$1]}" | grep .) <(tr ' ' '\n' <<<"${samples[$2]}" | grep .) |
        awk '{ print $1 / $2 }' | sort -g |
        awk '{ v[NR] = $1 } END { printf "%.2fx (%.2f to %.2f)", v[int((NR + 1) / 2)], v[1], v[NR] }'
}
