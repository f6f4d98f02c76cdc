"""Checks the route tables that MechanicsRoutesTest dumps against networkx.

Input (the file named on the command line), one record a line:
  graph V                     a new graph of V states
  edge SLOT START END WEIGHT  clip slot SLOT (START -1: no edge)
  route A B NEXT DISTANCE     the table's answer for the route A -> B

For every pair the quickest distance (networkx.floyd_warshall over the
edges, the lighter of parallel clips, clips back to their own state left
out) decides: below 99 the table's distance equals it and NEXT is a clip
from A that starts a quickest route; otherwise (no route, or 99 and more)
NEXT is -1. A state to itself has no first clip. Prints "ok N" for N
graphs, or the disagreements.
"""
import math
import sys

import networkx

NO_ROUTE = 99.0
TOLERANCE = 1e-3


def check(graph, failures):
    v, edges, routes = graph["v"], graph["edges"], graph["routes"]
    g = networkx.DiGraph()
    g.add_nodes_from(range(v))
    for slot, (start, end, weight) in edges.items():
        if start < 0 or start == end:
            continue
        if g.has_edge(start, end) and g[start][end]["weight"] <= weight:
            continue
        g.add_edge(start, end, weight=weight)
    quickest = networkx.floyd_warshall(g)
    index = graph["index"]
    for a in range(v):
        for b in range(v):
            if (a, b) not in routes:
                failures.append(f"graph {index}: no answer for {a} -> {b}")
                continue
            next_slot, distance = routes[(a, b)]
            d = quickest[a][b]
            where = f"graph {index}: {a} -> {b}"
            if a == b:
                if next_slot != -1:
                    failures.append(f"{where}: first clip {next_slot} for a state to itself")
                continue
            if math.isinf(d) or d >= NO_ROUTE:
                if next_slot != -1:
                    failures.append(f"{where}: first clip {next_slot}, yet the quickest route is {d}")
                continue
            if abs(distance - d) > TOLERANCE:
                failures.append(f"{where}: distance {distance}, networkx {d}")
            if next_slot not in edges:
                failures.append(f"{where}: first clip {next_slot} is no slot")
                continue
            start, end, weight = edges[next_slot]
            if start != a:
                failures.append(f"{where}: first clip {next_slot} starts at {start}")
            elif abs(weight + quickest[end][b] - d) > TOLERANCE:
                failures.append(f"{where}: first clip {next_slot} leads to a route of "
                                f"{weight + quickest[end][b]}, not {d}")


def main():
    graphs = []
    with open(sys.argv[1]) as f:
        for line in f:
            fields = line.split()
            if not fields:
                continue
            if fields[0] == "graph":
                graphs.append({"index": len(graphs), "v": int(fields[1]), "edges": {}, "routes": {}})
            elif fields[0] == "edge":
                slot, start, end = int(fields[1]), int(fields[2]), int(fields[3])
                graphs[-1]["edges"][slot] = (start, end, float(fields[4]))
            elif fields[0] == "route":
                graphs[-1]["routes"][(int(fields[1]), int(fields[2]))] = (int(fields[3]), float(fields[4]))
    failures = []
    for graph in graphs:
        check(graph, failures)
    if failures:
        print("\n".join(failures[:50]))
        sys.exit(1)
    print(f"ok {len(graphs)}")


main()
