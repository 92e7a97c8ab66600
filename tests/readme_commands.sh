#!/usr/bin/env bash
# The README's commands, word for word as it has them, each run by a shell
# of its own:
#   tests/readme_commands.sh show run|test   prints the command
#   tests/readme_commands.sh test            runs the test command
#   tests/readme_commands.sh install         runs the install command, asks
#       the installed program a word, runs the remove command, and checks
#       that the machine is left as it was found, to the folder, whatever of
#       /usr/local existed
# Run from anywhere in the tree; install needs root and the build the test
# command made.
set -euo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/.."

# The README's command that follows the line $1.
command_after() {
    local command
    command=$(sed -n "/^$1\$/,/^    /s/^    //p" README.md)
    if [ -z "$command" ]; then
        echo "no command after \"$1\" in README.md" >&2
        return 1
    fi
    printf '%s\n' "$command"
}

case ${1:-} in
    show)
        case ${2:-} in
            run) command_after 'Build the program and run it in your terminal:' ;;
            test) command_after 'Build and run the tests:' ;;
            *) echo "usage: $0 show run|test" >&2; exit 2 ;;
        esac
        ;;
    test)
        command=$(command_after 'Build and run the tests:')
        echo "+ $command"
        bash -c "$command"
        ;;
    install)
        commands=$(sed -n '/^To install the program, its man page/,/^`/s/^    //p' README.md)
        if [ "$(printf '%s\n' "$commands" | wc -l)" -ne 2 ]; then
            echo "expected an install and a remove command in README.md, found: $commands" >&2
            exit 1
        fi
        before=$(find /usr/local | sort)
        echo "+ $(printf '%s\n' "$commands" | sed -n 1p)"
        bash -c "$(printf '%s\n' "$commands" | sed -n 1p)"
        printf 'STL\n' | setsid -w /usr/local/bin/dictionary | grep -q 'Standard Template Library'
        echo "+ $(printf '%s\n' "$commands" | sed -n 2p)"
        bash -c "$(printf '%s\n' "$commands" | sed -n 2p)"
        if ! diff <(printf '%s\n' "$before") <(find /usr/local | sort); then
            echo "the README's remove command left the above behind, or took it" >&2
            exit 1
        fi
        echo "the README's install and remove commands: installed, answered, the machine left as it was"
        ;;
    *)
        echo "usage: $0 show run|test | test | install" >&2
        exit 2
        ;;
esac
