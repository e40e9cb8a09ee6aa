#!/usr/bin/env bash
# emberlode-render's batches split across a real Slurm cluster: a one-node cluster (munged, slurmctld,
# slurmd) started for this test alone runs a four-task sbatch array, each task rendering its shard of
# a 16-job manifest; together the tasks must write exactly the files of a serial run of the same
# manifest, byte for byte, and each task exactly the jobs of its shard. Keys, sockets, configuration,
# state, spool and logs all live in a scratch folder; every process the test started is stopped on exit.
# Usage: slurm_shards.sh RENDER_TOOL BUNDLE_PATH   (emberlode-render and the Emberlode.vst3 directory)
set -euo pipefail

[[ $# -eq 2 ]] || { echo "usage: $0 RENDER_TOOL BUNDLE_PATH" >&2; exit 2; }
tool=$(realpath -e "$1")
bundle=$(realpath -e "$2")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
shards=4

fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo; echo "=== $* (at $SECONDS s)"; }

for command in munged mungekey munge unmunge slurmctld slurmd sbatch sinfo squeue scancel; do
    command -v "$command" >/dev/null || fail "$command is missing (Debian packages slurm-wlm and munge)"
done

work=$(mktemp -d)
node=$(hostname -s)
user=$(id -un)
# Everything the test starts, daemons and jobs alike, carries this variable, so that whatever
# outlives the daemons is found and stopped (all of it as root; another user cannot read the step
# daemons' environment, but their tasks record them).
mark=EMBERLODE_SLURM_TEST=$work
daemon_pids=()
daemon_names=()
submitted=

running() {
    local state
    state=$(awk '/^State:/ { print $2 }' "/proc/$1/status" 2>/dev/null) && [[ -n $state && $state != Z ]]
}

exited() { ! running "$1"; }

marked_processes() {
    grep -lsxzF "$mark" /proc/[0-9]*/environ | cut -d/ -f3 || true
}

nothing_marked() { [[ -z $(marked_processes) ]]; }

# Polls a command every 0.1 s for at most $1 seconds.
poll() {
    local seconds=$1
    shift
    for ((tenth = 0; tenth < seconds * 10; ++tenth)); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

stop() {
    kill -TERM "$@" 2>/dev/null || true
    local pid
    for pid in "$@"; do
        poll 20 exited "$pid" || kill -KILL "$pid" 2>/dev/null || true
    done
}

# A daemon in the foreground of a background job: the test's own child, which it can wait for.
start_daemon() {
    local name=$1 log=$2
    shift 2
    env "$mark" "$@" >"$log" 2>&1 &
    daemon_pids+=("$!")
    daemon_names+=("$name")
}

first_dead_daemon() {
    local index
    for index in "${!daemon_pids[@]}"; do
        running "${daemon_pids[index]}" || { echo "${daemon_names[index]}"; return 0; }
    done
    return 1
}

daemons_alive() {
    local dead
    if dead=$(first_dead_daemon); then
        fail "$dead has exited"
    fi
}

# Each task's script records its parent, the step daemon that runs it, which ends a little after
# its job and outlives slurmd if slurmd stops first.
step_daemons_ended() {
    local record
    for record in "$work"/step-daemon-*.pid; do
        [[ -f $record ]] || continue
        running "$(<"$record")" && return 1
    done
    return 0
}

# Also true once a daemon has gone: then there is nothing left to wait for.
job_over() {
    first_dead_daemon >/dev/null \
        || [[ -z $(squeue -h 2>/dev/null) && $(sinfo -h -n "$node" -o %T 2>/dev/null) == idle ]]
}

print_logs() {
    local log
    for log in "$work"/*.log "$work"/*.stderr; do
        [[ -f $log ]] && { echo "--- $log (last 40 lines)"; tail -n 40 "$log"; }
    done >&2
}

finish() {
    local status=$?
    (( status == 0 )) || print_logs
    if [[ -n $submitted ]]; then
        scancel --user="$user" 2>/dev/null || true
        poll 30 job_over || true
        poll 10 step_daemons_ended || true
    fi
    local index
    for ((index = ${#daemon_pids[@]} - 1; index >= 0; --index)); do
        stop "${daemon_pids[index]}"
        wait "${daemon_pids[index]}" 2>/dev/null || true
    done
    poll 5 nothing_marked || true
    local leftovers
    leftovers=$(marked_processes)
    if [[ -n $leftovers ]]; then
        echo "stopping what outlived the daemons: $(echo $leftovers)" >&2
        stop $leftovers
    fi
    rm -rf "$work"
    exit "$status"
}
trap finish EXIT

step "munge, with its own key and socket"
mkdir -m 700 "$work/munge"
socket=$work/munge/socket
(( ${#socket} < 100 )) || fail "the scratch folder's path is too long for a socket: $socket"
mungekey --create --keyfile="$work/munge/munge.key"
start_daemon munged "$work/munged.stderr" munged --foreground --force --socket="$socket" \
    --key-file="$work/munge/munge.key" --pid-file="$work/munge/munged.pid" \
    --log-file="$work/munged.log" --seed-file="$work/munge/munged.seed"
credential_round_trip() { daemons_alive && munge -n -S "$socket" 2>/dev/null | unmunge -S "$socket" >/dev/null 2>&1; }
poll 10 credential_round_trip || fail "munged does not answer on $socket"

step "a one-node Slurm cluster"
# Two ports that nothing holds, not even an earlier run's connection in TIME_WAIT (the probe binds
# without SO_REUSEADDR), below the kernel's range for outgoing connections so that none takes them
# before the daemons do.
read -r controller_port node_port < <(python3 - <<'EOF'
import random
import socket

ports = []
while len(ports) < 2:
    port = random.randrange(20000, 32000)
    with socket.socket() as probe:
        try:
            probe.bind(("", port))
        except OSError:
            continue
    if port not in ports:
        ports.append(port)
print(*ports)
EOF
)
mkdir -p "$work/state" "$work/spool"
cat >"$work/slurm.conf" <<EOF
ClusterName=emberlode-test
SlurmctldHost=$node(127.0.0.1)
SlurmctldPort=$controller_port
SlurmdPort=$node_port
SlurmUser=$user
SlurmdUser=$user
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$socket
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmdLogFile=$work/slurmd.log
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
JobCompType=jobcomp/none
AccountingStorageType=accounting_storage/none
MpiDefault=none
ReturnToService=2
# Finished jobs are never purged, which also lets sbatch --wait poll every 2 s rather than back off.
MinJobAge=0
NodeName=$node NodeAddr=127.0.0.1 CPUs=$(nproc) RealMemory=100 State=UNKNOWN
PartitionName=test Nodes=ALL Default=YES MaxTime=INFINITE State=UP
EOF
export SLURM_CONF=$work/slurm.conf
# slurmctld logs to its standard error in the foreground; slurmd's log file is the step daemons' too.
start_daemon slurmctld "$work/slurmctld.log" slurmctld -D
start_daemon slurmd "$work/slurmd.stderr" slurmd -D
node_idle() { daemons_alive && [[ $(sinfo -h -n "$node" -o %T 2>/dev/null) == idle ]]; }
poll 30 node_idle || fail "node $node is not idle after 30 s: $(sinfo -h -n "$node" -o %T 2>&1 || true)"
sinfo

step "inputs and a 16-job manifest"
render() { timeout 120 "$tool" --plugin "$bundle" "$@"; }
batch=$work/batch
mkdir -p "$batch/takes"
"$tool" --demo-di "$batch/takes/di.wav"
"$tool" --demo-di --float "$batch/takes/di-float.wav"
python3 "$here/../daw/make_comb_ir.py" "$batch/comb.wav"
render "$batch/takes/di.wav" "$work/state-render.wav" \
    --set tarnel_channel=Pentode --set tarnel_treble=9 --save-state "$batch/bright.state"
# Jobs 0 and 1 take the default output name; the blank line must not count as a job.
cat >"$batch/m.jsonl" <<'EOF'
{"input": "takes/di.wav"}
{"input": "takes/di-float.wav"}
{"input": "takes/di.wav", "output": "gain-2.wav", "set": {"tarnel_gain": "2"}}
{"input": "takes/di.wav", "output": "gain-7.5-8x.wav", "set": {"tarnel_gain": "7.5", "os_factor": "8x"}}
{"input": "takes/di.wav", "output": "gain-10-2x.wav", "set": {"tarnel_gain": "10", "os_factor": "2x"}}
{"input": "takes/di-float.wav", "output": "pentode-quieter.wav", "set": {"tarnel_channel": "Pentode", "output_level": "-6"}}
{"input": "takes/di.wav", "output": "quiet.wav", "set": {"output_level": "-12"}}

{"input": "takes/di.wav", "output": "linear-phase.wav", "set": {"os_mode": "Linear Phase"}}
{"input": "takes/di.wav", "output": "heavy-a.wav", "ir_a": "stock:4x12 Closed Heavy"}
{"input": "takes/di.wav", "output": "comb-b.wav", "ir_b": "comb.wav", "set": {"ir_blend": "1"}}
{"input": "takes/di-float.wav", "output": "half-inverted.wav", "ir_b": "stock:4x12 Closed Heavy", "set": {"ir_blend": "0.5", "ir_phase_invert": "on"}}
{"input": "takes/di.wav", "output": "no-cab.wav", "set": {"cab_bypass": "on"}}
{"input": "takes/di.wav", "output": "bright.wav", "state": "bright.state"}
{"input": "takes/di.wav", "output": "bright-dark.wav", "state": "bright.state", "set": {"post_lpf": "4000"}}
{"input": "takes/di-float.wav", "output": "gated.wav", "set": {"gate_threshold": "-30", "input_gain": "6"}}
{"input": "takes/di.wav", "output": "tight.wav", "set": {"post_hpf": "150", "tarnel_bass": "2", "tarnel_treble": "8"}}
EOF

# Both runs start elsewhere than the manifest's folder: inputs, IRs and states resolve against it.
cd "$work"

step "serial reference"
started=$SECONDS
render --manifest "$batch/m.jsonl" --out-dir serial --jobs 1
echo "serial run: $((SECONDS - started)) s"

step "$shards shards as an sbatch array"
# Each task writes into its own folder, so that what each shard rendered can be told apart.
cat >shard.sbatch <<EOF
#!/bin/bash
echo \$PPID >"step-daemon-\$SLURM_ARRAY_TASK_ID.pid"
exec $(printf %q "$tool") --plugin $(printf %q "$bundle") --manifest $(printf %q "$batch/m.jsonl") \\
    --out-dir "sharded/\$SLURM_ARRAY_TASK_ID" --shard "\$SLURM_ARRAY_TASK_ID/$shards" --jobs 2
EOF
started=$SECONDS
status=0
submitted=yes
env "$mark" timeout 150 sbatch --parsable --wait --array=0-$((shards - 1)) --time=3 --chdir="$work" \
    --output="$work/shard-%a.log" shard.sbatch >sbatch.out || status=$?
job=$(head -n 1 sbatch.out | cut -d';' -f1)
echo "job $job: sbatch --wait exited with $status after $((SECONDS - started)) s"
for ((shard = 0; shard < shards; ++shard)); do
    echo "--- task $shard"
    cat "shard-$shard.log" || fail "task $shard left no output"
done
(( status == 0 )) || fail "the array job failed (sbatch --wait exit $status)"
[[ -z $(squeue -h) ]] || fail "job $job is still queued after sbatch --wait returned"

step "the shards' files against the serial run's"
python3 "$here/check_shards.py" "$batch/m.jsonl" serial sharded "$shards"

step "PASS"
