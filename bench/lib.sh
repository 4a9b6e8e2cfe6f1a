# Shell helpers the benchmark scripts share; source it from the repository's root.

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
