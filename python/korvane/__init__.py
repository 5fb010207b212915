"""Chemistry for Python on the toolkit: see korvane.qzchem."""
