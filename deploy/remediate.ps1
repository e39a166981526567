# Remediation script (an Intune remediation's second half): both scans, with
# a fresh signed list first. Exit 0 when the PC is clean afterwards.
$Kestrine = Join-Path $env:ProgramFiles 'Kestrine'
$Result = Join-Path $env:ProgramData 'Kestrine\scan.json'
$run = Start-Process -FilePath (Join-Path $Kestrine 'kestrine.exe') -ArgumentList '/scan', '/update', '/json', "`"$Result`"" `
    -Wait -PassThru -WindowStyle Hidden
switch ($run.ExitCode) {
    0 { Write-Output 'Kestrine: nothing was there'; exit 0 }
    1 { Write-Output 'Kestrine: removed, nothing left'; exit 0 }
    default { Write-Output "Kestrine: something is left or failed (exit $($run.ExitCode)); see the log"; exit 1 }
}
