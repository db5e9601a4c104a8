"""Building a report of formatted numbers: decimal and hexadecimal integers and floats, one line each."""
import sys

n = int(sys.argv[1])


def report(count):
    lines = []
    for i in range(count):
        x = i * 0.001 + 0.0625
        lines.append(f"{i}: {x:.15g} 0x{i:X}\n")
    return "".join(lines)


print(len(report(n)))
